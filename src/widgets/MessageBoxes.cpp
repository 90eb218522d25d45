/*
 * Turns a Msg request into a modal QMessageBox and answers with the index of the chosen button.
 * install() registers showBox and the beep with Msg, so it has to run before messages can come
 * through here. The default and cancel buttons of a request are indices into its list of captions.
 */
#include "widgets/MessageBoxes.h"

#include "model/Msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(Msg::Icon icon)
{
    switch (icon) {
    case Msg::Icon::Information:
        return QMessageBox::Information;
    case Msg::Icon::Warning:
        return QMessageBox::Warning;
    case Msg::Icon::Critical:
        return QMessageBox::Critical;
    case Msg::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int showBox(const Msg::Request &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Kalvora"));
    box.setIcon(iconOf(request.icon));
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setInformativeText(request.informative);
    // In front of the floating start-up panel too.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A request without captions still gets one button, and its answer is index 0.
    QStringList captions = request.buttons;
    if (captions.isEmpty())
        captions.append(QStringLiteral("OK"));
    QList<QPushButton *> buttons;
    for (const QString &caption : captions)
        buttons.append(box.addButton(caption, QMessageBox::AcceptRole));
    // An index outside the list is passed over: -1 names no button here.
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(buttons.at(request.defaultButton));
    if (request.cancelButton >= 0 && request.cancelButton < buttons.size())
        box.setEscapeButton(buttons.at(request.cancelButton));
    else if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());
    box.exec();
    // A box closed without a click has no clicked button; indexOf then gives -1, and the cancel
    // index, or failing that the default, is the answer.
    const int chosen = int(buttons.indexOf(static_cast<QPushButton *>(box.clickedButton())));
    if (chosen < 0)
        return request.cancelButton >= 0 ? request.cancelButton : request.defaultButton;
    return chosen;
}

} // namespace

namespace MessageBoxes {

void install()
{
    Msg::setHandler(showBox);
    Msg::setBeepHandler([] { QApplication::beep(); });
}

} // namespace MessageBoxes

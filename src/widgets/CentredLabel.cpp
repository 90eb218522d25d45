/*
 * Builds and fully sets up a label for windows laid out by fixed coordinates; the parent widget
 * owns it.
 */
#include "widgets/CentredLabel.h"

#include "widgets/LayoutFont.h"

#include <QLabel>

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int points,
                     const QRect &geometry, bool wordWrap)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(layoutFont(points));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(wordWrap);
    // The colour is set for all colour groups, so a disabled label stays black too.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setGeometry(geometry);
    return label;
}

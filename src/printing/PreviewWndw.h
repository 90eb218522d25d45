#pragma once

#include "printing/core/PageProducers.h"
#include "widgets/SingleInstance.h"

#include "widgets/MenuHandler.h"
#include "widgets/PlanListener.h"

#include <QImage>
#include <QMainWindow>
#include <QRegion>
#include <cstdint>
#include <optional>

class Canvas;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;

// The document preview: one page of the document gWhichPreview at the page set-up's full size
// (one pixel a point), shifted by the scroll bars, with document and page choosers and the
// Print and Page Setup buttons. Created hidden on first use; closing it deletes it and the
// next use makes it again at its stored position. It installs its hooks (WindowHooks::preview)
// when it is created.
class PreviewWndw : public QMainWindow, public MenuHandler, public SingleInstance<PreviewWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PreviewWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    // Event_EnableMenuItems: the print item's text for the document shown.
    void updateMenus() override;

    // Controls, in creation and tab order.
    Canvas *Canvas1() const { return m_canvas; }
    QComboBox *PageMenu() const { return m_pageMenu; }
    QLabel *StaticText1() const { return m_pageLabel; }
    QLabel *NumPagesText() const { return m_numPagesText; }
    QComboBox *DocumentMenu() const { return m_documentMenu; }
    QLabel *StaticText2() const { return m_documentLabel; }
    QScrollBar *ScrollBarV() const { return m_scrollBarV; }
    QScrollBar *ScrollBarH() const { return m_scrollBarH; }
    QPushButton *PrintBtn() const { return m_printBtn; }
    QPushButton *PageSetupBtn() const { return m_pageSetupBtn; }

    // Page 1 of 1, the flags clear, both bars at 0.
    void Init();
    // Sizes the window to the page and the screen, then lays it out and repaints it.
    void AdjustToPrinter();
    // Places the canvas and bars for the current size and sets the scroll ranges.
    void HandleResize();
    // Repaints the page now.
    void UpdateWindow();
    void UpdateDocumentMenu();
    // Recounts the pages, rebuilds the Page pop-up and the count label; pageNum only falls.
    void UpdatePageMenu();
    void UpdateControls();
    // After gWhichPreview or the document's pages changed: the menus, and the page drawn anew.
    void Validate();
    // What the window shows of each part of the plan: the document shown, its menus and
    // page. The patient list follows the database window's list, the page set-up and the
    // preferences only. A hidden window lets the notices go: it shows everything afresh
    // when it is shown.
    void planChanged(PlanNotices::Parts parts);

    // The print item's text for a document code.
    static QString printItemText(qint32 document);

    qint32 pageNum = 1;
    bool pageNumDirty = false;
    qint32 numPages = 1;
    // The document numPages was counted for, and the caches' generation then: page texts
    // measure anew after a font or screen change, so the count may differ.
    qint32 m_numPagesDocument = -1;
    std::uint64_t m_numPagesGeneration = 0;
    bool previewWndwDirty = false;
    bool ScrollbarHDirty = false;
    bool ScrollbarVDirty = false;

    // Runs of Validate since the window was made, which tell a test that a refresh reached it.
    int validateRuns() const { return m_validateRuns; }
    // Times the page was drawn into the picture that the canvas shows, or found unchanged
    // where it is drawn after an edit.
    int pageRenders() const { return m_pageRenders; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    PreviewWndw();
    ~PreviewWndw() override;

    void CreateControls();
    void Event_Open();
    void Event_Activate();

    void Canvas1_Paint(QPainter &g);
    // The page's description, as it is painted.
    void describePage();
    void PageMenu_Change();
    void DocumentMenu_Change();
    void ScrollBarV_ValueChanged();
    void ScrollBarH_ValueChanged();
    void PrintBtn_Action();
    void PageSetupBtn_Action();

    // The page shown, with at least the pixels `shown` (of the picture) current. The picture
    // and the record it was drawn from are kept until the document, page, set-up or pixel
    // ratio changes or the caches are reset (KeptCaches), and not at all while the caches are
    // off. After an edit only the pixels that changed are drawn; scrolling beyond them draws
    // the whole page.
    const QImage &pagePicture(const QRect &shown);
    // The producer of the document shown. Its count is the one the page menu shows, counted
    // when the plan or the document last changed: counting lays out every page of the plan
    // report, and each drawing of a page would count again for its footer.
    Printing::PageProducer shownProducer() const;
    void dropPicture()
    {
        m_current = QRect();
        m_partOnly = false;
        m_stale = false;
        m_record = Printing::PageRecord();
    }
    // The page's data changed: a picture with a record of what it was drawn from has the
    // pixels that change drawn anew when it is next needed; else it is drawn again, only the
    // part shown when partOnly.
    void pageChanged(bool partOnly);
    // After an edit: the pixels of the picture where the page now draws otherwise drawn anew;
    // those pixels, or nullopt when the whole picture is to be drawn when next needed.
    std::optional<QRegion> redrawChanged(const Printing::PageProducer &producer,
                                         double dotsPerInch);
    // The picture's pixels as the canvas's own.
    QRegion canvasPixels(const QRegion &pixels) const;
    // The page repainted after its data changed (the preview's update hook).
    void refreshPage();
    // The pixels that changed since the last record drawn anew and repainted (as the window
    // is about to paint).
    void drawChangedPixels();

    QWidget *m_content = nullptr;
    Canvas *m_canvas = nullptr;
    QComboBox *m_pageMenu = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_numPagesText = nullptr;
    QComboBox *m_documentMenu = nullptr;
    QLabel *m_documentLabel = nullptr;
    QScrollBar *m_scrollBarV = nullptr;
    QScrollBar *m_scrollBarH = nullptr;
    QPushButton *m_printBtn = nullptr;
    QPushButton *m_pageSetupBtn = nullptr;

    // A keyboard or wheel step of a bar: its next value change moves the page.
    bool m_scrollStepH = false;
    bool m_scrollStepV = false;

    QImage m_picture;
    QRect m_current; // the pixels of the picture that show the page as it is
    bool m_partOnly = false; // the next drawing of the picture draws only the part shown
    bool m_stale = false; // the page changed since m_record: its changed pixels are drawn anew
    bool m_drawQueued = false; // drawChangedPixels is to run before the next paint
    Printing::PageRecord m_record; // what the pixels m_current were drawn from
    qint32 m_pictureDocument = -1;
    qint32 m_picturePage = 0;
    QSize m_pictureSize;
    qreal m_pictureRatio = 0;
    std::uint64_t m_pictureGeneration = 0; // KeptCaches::generation() it was drawn in

    int m_validateRuns = 0;
    int m_pageRenders = 0;
};

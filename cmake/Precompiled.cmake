# The Qt and standard headers nearly every file includes, parsed once per target instead of
# once per file. Off by default: ccache does not cache precompiled headers without extra
# sloppiness settings, and a build without them keeps each file's own includes honest.
option(KALVORA_PCH "Precompile the most used Qt headers" OFF)

set(KALVORA_PCH_CORE
    <algorithm> <array> <cmath> <functional> <limits> <memory> <optional> <vector>
    <QByteArray> <QColor> <QDataStream> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo>
    <QFont> <QFontMetrics> <QImage> <QList> <QObject> <QPainter> <QRegularExpression>
    <QString> <QStringList> <QTextStream> <QtGlobal>)
set(KALVORA_PCH_WIDGETS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHeaderView>
    <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QPlainTextEdit> <QPushButton> <QRadioButton>
    <QTextEdit> <QTreeWidget> <QWidget>)

# kalvora_pch(<target> CORE|WIDGETS): the header set for a target's kind of sources.
function(kalvora_pch target)
    if(NOT KALVORA_PCH)
        return()
    endif()
    cmake_parse_arguments(P "CORE;WIDGETS" "" "" ${ARGN})
    set(headers ${KALVORA_PCH_CORE})
    if(P_WIDGETS)
        list(APPEND headers ${KALVORA_PCH_WIDGETS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()


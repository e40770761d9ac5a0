/*
 * Gives the application its font and a style sheet for push buttons, and hands out icons from the
 * current style's standard set by number. apply() sets the font and sheet on the application; the
 * picture functions ask the style for the icon on every call.
 */
#include "Look.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStyle>

namespace {
// Tahoma is a Windows font; Debian's wine fonts carry a metric-compatible one. Its bold file
// renders thinner than the regular one, so bold is left to the font engine.
void loadTahoma()
{
    const QString regular = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    // Without the file, Tahoma is not added, and the font database picks a substitute for the
    // family name.
    if (QFile::exists(regular))
        QFontDatabase::addApplicationFont(regular);
}

const char* styleSheet = R"(
QPushButton {
    color: white;
    font-family: Tahoma;
    font-weight: bold;
    border: 1px solid black;
    outline: 1px solid white;
    border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f4f4f4, stop:0.45 #c9c9c9, stop:0.5 #acacac, stop:1 #8e8e8e);
    padding: 2px 6px;
}
QPushButton:hover, QPushButton:focus {
    border: 1px solid rgb(141, 189, 255);
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f8fbff, stop:0.45 #c6dcff, stop:0.5 #8dbdff, stop:1 #6f9fe0);
}
QPushButton:pressed { background: #8e8e8e; }
QPushButton:disabled { color: #e8e8e8; background: #c0c0c0; border-color: #808080; }
)";

QIcon standardIcon(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}
} // namespace

void Look::apply(QApplication& app)
{
    loadTahoma();
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size rather than a point size, so text keeps the same height in pixels whatever the
    // screen's resolution.
    font.setPixelSize(11);
    app.setFont(font);
    // The sheet has QPushButton rules only, so every other control keeps the style's own look.
    app.setStyleSheet(QString::fromLatin1(styleSheet));
}

QIcon Look::largePicture(int index)
{
    // Numbers 5 to 9, numbers above 10 and negative numbers give an empty icon.
    switch (index) {
    case 0:
        return standardIcon(QStyle::SP_FileIcon);
    case 1:
        return standardIcon(QStyle::SP_TrashIcon);
    case 2:
        return standardIcon(QStyle::SP_DialogSaveButton);
    case 3:
        return standardIcon(QStyle::SP_FileDialogDetailedView);
    case 4:
        return standardIcon(QStyle::SP_DialogCloseButton);
    case 10:
        return standardIcon(QStyle::SP_DialogCancelButton);
    default:
        return {};
    }
}

QIcon Look::smallPicture(int index)
{
    // Only 0 to 2 are mapped; any other number gives an empty icon.
    switch (index) {
    case 0:
        return standardIcon(QStyle::SP_DialogApplyButton);
    case 1:
        return standardIcon(QStyle::SP_DialogDiscardButton);
    case 2:
        return standardIcon(QStyle::SP_FileDialogNewFolder);
    default:
        return {};
    }
}

void Look::showWaitCursor(bool waiting)
{
    // Qt stacks override cursors, so each call with true needs its own call with false before the
    // normal cursor comes back.
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

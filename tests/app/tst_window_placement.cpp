/*
 * Checks where the program's windows appear on one 1920x1080 offscreen screen. The main window
 * opens centred on the available area. Every other window is centred over the main window's frame,
 * is pushed back into the nearest corner when it would hang off the screen, and keeps a place the
 * user gave it. A window larger than the screen keeps its top-left corner, and so its title bar,
 * on the screen. addEveryOtherWindow fills the data rows for two tests; each row is a WindowMaker
 * that builds a window, given the main window.
 */
#include "DesktopScreen.h"
#include "ErrorHandler.h"
#include "uDeletedMembers.h"
#include "uLabelOptions.h"
#include "uMainForm.h"
#include "uNonMembers.h"
#include "uPrintReports.h"
#include "WindowFixture.h"

#include <functional>
#include <QPrintPreviewDialog>
#include <QScreen>

namespace {
using WindowMaker = std::function<std::unique_ptr<QWidget>(QWidget* mainWindow)>;

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Give or take the pixel that halving an odd size leaves.
bool centredOver(const QWidget& window, const QRect& over)
{
    // Compares doubled centres, so no pixel is lost to halving. For example, an area with left 0
    // and width 1000 gives 1000, and a frame with left 350 and width 301 gives 1001; the
    // difference of 1 passes.
    const QRect frame = window.frameGeometry();
    return qAbs(2 * frame.left() + frame.width() - (2 * over.left() + over.width())) <= 2 &&
           qAbs(2 * frame.top() + frame.height() - (2 * over.top() + over.height())) <= 2;
}

QString placeOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    // Text for failure messages, so a failed check shows where the window actually was.
    return QStringLiteral("%1x%2 at %3,%4 on a %5x%6 screen")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.left())
        .arg(frame.top())
        .arg(screenArea().width())
        .arg(screenArea().height());
}

struct MainWindowFixture : WindowFixture<TfrmMainForm>
{
    MainWindowFixture()
    {
        // The data module is started before the main window is built.
        startDataModule();
        window = std::make_unique<TfrmMainForm>();
    }
    void show() const
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The main window shown, then moved by the user so that its frame's top-left corner is at
    // the given place.
    void showAt(const QPoint& corner) const
    {
        show();
        window->move(corner);
        // Waits, because the move may reach the frame geometry only after more events.
        QTRY_COMPARE(window->frameGeometry().topLeft(), corner);
    }
};

std::unique_ptr<QWidget> show(const WindowMaker& make, QWidget* mainWindow)
{
    std::unique_ptr<QWidget> window = make(mainWindow);
    window->show();
    // Only warns, so the test goes on and its placement checks report the failure.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the window was not shown");
    return window;
}

// Every kind of window the program opens besides the main window.
void addEveryOtherWindow()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("non-members") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmNonMembers>(main);
    });
    QTest::newRow("deleted members") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmDeletions>(main);
    });
    QTest::newRow("report selection") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmPrintReports>(main);
    });
    // Opened from the report selection, which the main window opened.
    QTest::newRow("label options") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        // The report selection has the main window as its parent, and it is deleted along with
        // that window.
        return std::make_unique<TfrmLabelOptions>(new TfrmPrintReports(main));
    });
    QTest::newRow("preview") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<QPrintPreviewDialog>(main);
    });
    // A dialog with no parent, which the placement test still expects to be centred over the main
    // window.
    QTest::newRow("a window no window opened") << WindowMaker([](QWidget*) {
        auto window = std::make_unique<QDialog>();
        window->resize(300, 200);
        return window;
    });
}
} // namespace

// Needed so that WindowMaker can be a QTest data column.
Q_DECLARE_METATYPE(WindowMaker)

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainWindowIsCentredOnTheScreen();
    void otherWindowsAreCentredOverTheMovedMainWindow_data();
    void otherWindowsAreCentredOverTheMovedMainWindow();
    void aWindowThatWouldFallOffIsMovedOntoTheScreen_data();
    void aWindowThatWouldFallOffIsMovedOntoTheScreen();
    void aWindowLargerThanTheScreenKeepsItsTitleBarOnIt();
    void aWindowPlacedByTheUserStaysThere();
    void windowsCarryTheEmblem();
};

void WindowPlacementTest::mainWindowIsCentredOnTheScreen()
{
    MainWindowFixture f;
    // A precondition: centring on the screen is only possible if the screen can hold the main
    // window.
    QVERIFY2(f.window->width() < screenArea().width() && f.window->height() < screenArea().height(),
             "the screen must hold the main window");
    f.show();
    QVERIFY2(centredOver(*f.window, screenArea()), qPrintable(placeOf(*f.window)));
}

void WindowPlacementTest::otherWindowsAreCentredOverTheMovedMainWindow_data()
{
    addEveryOtherWindow();
}

void WindowPlacementTest::otherWindowsAreCentredOverTheMovedMainWindow()
{
    QFETCH(WindowMaker, make);
    MainWindowFixture f;
    // Away from the screen's centre, so that a window centred on the screen is not over it.
    f.showAt(screenArea().topLeft() + QPoint(90, 60));
    const std::unique_ptr<QWidget> window = show(make, f.window.get());
    QVERIFY2(centredOver(*window, f.window->frameGeometry()), qPrintable(placeOf(*window)));
    // Not also centred on the screen, which shows that the window followed the main window.
    QVERIFY(!centredOver(*window, screenArea()));
}

void WindowPlacementTest::aWindowThatWouldFallOffIsMovedOntoTheScreen_data()
{
    addEveryOtherWindow();
}

// Centred over a main window pushed past a corner of the screen, a window would hang off that
// corner; it stands in the corner instead.
void WindowPlacementTest::aWindowThatWouldFallOffIsMovedOntoTheScreen()
{
    QFETCH(WindowMaker, make);
    const QRect area = screenArea();
    for (const bool bottomRight : {true, false}) {
        MainWindowFixture f;
        // Shown first, so that the frame size read next includes the window frame.
        f.window->show();
        const QSize mainSize = f.window->frameGeometry().size();
        // Two thirds of the main window's size. For a 900x600 main window, past is (600,400), and
        // in the bottom-right case the main window's top-left goes to (1619,879), two thirds of it
        // off the screen.
        const QPoint past(2 * mainSize.width() / 3, 2 * mainSize.height() / 3);
        f.showAt(bottomRight
                     ? area.bottomRight() - QPoint(mainSize.width(), mainSize.height()) + past
                     : area.topLeft() - past);
        const std::unique_ptr<QWidget> window = show(make, f.window.get());
        const QRect frame = window->frameGeometry();
        // The whole frame must lie on the available area, and its nearest corner must sit exactly
        // in the screen's corner.
        QVERIFY2(area.contains(frame), qPrintable(placeOf(*window)));
        const QPoint corner = bottomRight ? frame.bottomRight() : frame.topLeft();
        QVERIFY2(corner == (bottomRight ? area.bottomRight() : area.topLeft()),
                 qPrintable(placeOf(*window)));
    }
}

void WindowPlacementTest::aWindowLargerThanTheScreenKeepsItsTitleBarOnIt()
{
    MainWindowFixture f;
    f.showAt(screenArea().topLeft() + QPoint(90, 60));
    QDialog window(f.window.get());
    // 400 wider and 300 taller than the available area.
    window.resize(screenArea().size() + QSize(400, 300));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The top-left is pinned to the area's top-left, so the title bar stays reachable.
    QCOMPARE(window.frameGeometry().topLeft(), screenArea().topLeft());
}

void WindowPlacementTest::aWindowPlacedByTheUserStaysThere()
{
    MainWindowFixture f;
    f.showAt(screenArea().topLeft() + QPoint(90, 60));
    TfrmNonMembers window(f.window.get());
    window.show();
    QVERIFY(centredOver(window, f.window->frameGeometry()));
    const QPoint placed = screenArea().topLeft() + QPoint(7, 9);
    window.move(placed);
    // Hiding and showing again gives the placement code a second chance to move the window, which
    // it must not take.
    window.hide();
    window.show();
    QCOMPARE(window.pos(), placed);
}

void WindowPlacementTest::windowsCarryTheEmblem()
{
    QVERIFY(!QApplication::windowIcon().isNull());
    MainWindowFixture f;
    f.show();
    // The icon must give pixmaps at both 48 and 16 pixels.
    QVERIFY(!f.window->windowIcon().pixmap(QSize(48, 48)).isNull());
    TfrmNonMembers window(f.window.get());
    QVERIFY(!window.windowIcon().pixmap(QSize(16, 16)).isNull());
}

int main(int argc, char** argv)
{
    // Must run before the application is built, because the platform and its screens are chosen
    // then.
    useDesktopScreen();
    KivaroApplication app(argc, argv);
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_placement.moc"

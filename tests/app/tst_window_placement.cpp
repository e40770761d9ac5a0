#include "ErrorHandler.h"
#include "uDeletedMembers.h"
#include "uMainForm.h"
#include "uNonMembers.h"
#include "uPrintReports.h"
#include "WindowFixture.h"
#include "WindowPlacement.h"

#include <functional>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QScreen>

namespace {
using WindowMaker = std::function<std::unique_ptr<QWidget>(QWidget* mainWindow)>;

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Centred, give or take the pixel that halving an odd width leaves; a window larger than the
// screen is held at the screen's top-left corner on that side instead.
bool centredOnScreen(const QWidget& window)
{
    const QRect area = screenArea();
    const QRect frame = window.frameGeometry();
    const auto onAxis = [](int start, int length, int areaStart, int areaLength) {
        if (length > areaLength)
            return start == areaStart;
        return qAbs(2 * start + length - (2 * areaStart + areaLength)) <= 2;
    };
    return onAxis(frame.left(), frame.width(), area.left(), area.width()) &&
           onAxis(frame.top(), frame.height(), area.top(), area.height());
}

struct MainWindowFixture : WindowFixture<TfrmMainForm>
{
    MainWindowFixture()
    {
        startDataModule();
        window = std::make_unique<TfrmMainForm>();
    }
    void show() const
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};
} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShowIsCentredOnTheScreen_data();
    void firstShowIsCentredOnTheScreen();
    void aWindowPlacedByTheUserStaysThere();
    void savedPositionIsRestoredWhenOnAScreen_data();
    void savedPositionIsRestoredWhenOnAScreen();
    void positionIsRememberedOnlyWithSettings();
    void windowsCarryTheEmblem();
};

void WindowPlacementTest::firstShowIsCentredOnTheScreen_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("main window") << WindowMaker(
        [](QWidget*) -> std::unique_ptr<QWidget> { return std::make_unique<TfrmMainForm>(); });
    QTest::newRow("non-members") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmNonMembers>(main);
    });
    QTest::newRow("deleted members") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmDeletions>(main);
    });
    QTest::newRow("report selection") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<TfrmPrintReports>(main);
    });
    QTest::newRow("preview") << WindowMaker([](QWidget* main) -> std::unique_ptr<QWidget> {
        return std::make_unique<QPrintPreviewDialog>(main);
    });
}

void WindowPlacementTest::firstShowIsCentredOnTheScreen()
{
    QFETCH(WindowMaker, make);
    MainWindowFixture f;
    // The main window stands in a corner, so that a dialog centred over it is not centred on
    // the screen.
    f.window->move(screenArea().topLeft() + QPoint(5, 5));
    f.show();
    const std::unique_ptr<QWidget> window = make(f.window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(centredOnScreen(*window), qPrintable(QStringLiteral("at %1,%2 on a %3x%4 screen")
                                                      .arg(window->x())
                                                      .arg(window->y())
                                                      .arg(screenArea().width())
                                                      .arg(screenArea().height())));
}

void WindowPlacementTest::aWindowPlacedByTheUserStaysThere()
{
    MainWindowFixture f;
    f.show();
    TfrmNonMembers window(f.window.get());
    window.show();
    QVERIFY(centredOnScreen(window));
    const QPoint placed = screenArea().topLeft() + QPoint(7, 9);
    window.move(placed);
    window.hide();
    window.show();
    QCOMPARE(window.pos(), placed);
}

void WindowPlacementTest::savedPositionIsRestoredWhenOnAScreen_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("restored");
    const QRect area = screenArea();
    QTest::newRow("on the screen") << QVariant(area.topLeft() + QPoint(30, 20)) << true;
    QTest::newRow("left of every screen") << QVariant(QPoint(area.left() - 3000, 20)) << false;
    QTest::newRow("below every screen") << QVariant(QPoint(30, area.bottom() + 3000)) << false;
    QTest::newRow("not a position") << QVariant(QStringLiteral("30,20")) << false;
}

void WindowPlacementTest::savedPositionIsRestoredWhenOnAScreen()
{
    QFETCH(QVariant, saved);
    QFETCH(bool, restored);
    MainWindowFixture f;
    QVERIFY(SetUserChoice(TDM::KeyPath, MainWindowPositionChoice, saved));
    restoreMainWindowPosition(*f.window);
    f.show();
    if (restored)
        QCOMPARE(f.window->pos(), saved.toPoint());
    else
        QVERIFY(centredOnScreen(*f.window));
}

void WindowPlacementTest::positionIsRememberedOnlyWithSettings()
{
    MainWindowFixture f;
    f.show();
    const QPoint placed = screenArea().topLeft() + QPoint(11, 13);
    f.window->move(placed);
    rememberMainWindowPosition(*f.window);
    QCOMPARE(GetUserChoice(TDM::KeyPath, MainWindowPositionChoice), QVariant(placed));

    // The next run's window.
    TfrmMainForm next;
    restoreMainWindowPosition(next);
    next.show();
    QCOMPARE(next.pos(), placed);

    // Without settings the program was never set up; no file of choices alone appears.
    TestRegister::removeSettings();
    rememberMainWindowPosition(next);
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
}

void WindowPlacementTest::windowsCarryTheEmblem()
{
    QVERIFY(!QApplication::windowIcon().isNull());
    MainWindowFixture f;
    f.show();
    QVERIFY(!f.window->windowIcon().pixmap(QSize(48, 48)).isNull());
    TfrmNonMembers window(f.window.get());
    QVERIFY(!window.windowIcon().pixmap(QSize(16, 16)).isNull());
}

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_placement.moc"

#include "DesktopScreen.h"
#include "ErrorHandler.h"
#include "Look.h"
#include "MainFormFixture.h"
#include "uCollectDues.h"
#include "uDeletedMembers.h"
#include "uDues.h"
#include "uDuesPrint.h"
#include "uHistory.h"
#include "uLabelOptions.h"
#include "uNonMembers.h"
#include "uPrintReports.h"

#include <functional>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Laptops' 1366 x 768 and 1024 x 768 screens, the latter also at 200 %, and a desktop's screen.
const char* WideLaptop = "Wide laptop";
const char* Laptop = "Laptop";
const char* LaptopAt200 = "Laptop at 200%";
const char* Desktop = "Desktop";

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    qFatal("no screen %s", qPrintable(name));
}

// Makes one of the program's windows over the main window; none stands for the main window.
using WindowMaker = std::function<std::unique_ptr<QWidget>(QWidget* mainWindow, int member)>;

struct ScreenFixture : MainFormFixture
{
    WindowMaker make;
    int member = 0;
    std::unique_ptr<QWidget> other;
    // The size of the window to look at as its constructor left it, before it is shown.
    QSize laidOut;

    explicit ScreenFixture(WindowMaker maker) : make(std::move(maker))
    {
        member = reg.addMember(QStringLiteral("Smith"), QStringLiteral("Ann"));
        startDataModule();
        window = std::make_unique<TfrmMainForm>();
    }
    ~ScreenFixture() { other.reset(); }

    QWidget& shown() const { return other ? *other : *window; }

    // The main window on the screen, with the member chosen so that her boxes are enabled, and
    // the window to look at opened over it.
    void showOn(QScreen* screen)
    {
        laidOut = window->size();
        // Qt moves a window to a screen only with its position.
        window->setScreen(screen);
        window->move(screen->availableGeometry().topLeft());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        select(member);
        if (!make)
            return;
        other = make(window.get(), member);
        laidOut = other->size();
        other->show();
        // The offscreen platform leaves the focus with the main window.
        other->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), other.get());
    }
};

QString placeOf(const QWidget& window, const QRect& area)
{
    const QRect frame = window.frameGeometry();
    return QStringLiteral("%1x%2 at %3,%4 on %5x%6 at %7,%8")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.left())
        .arg(frame.top())
        .arg(area.width())
        .arg(area.height())
        .arg(area.left())
        .arg(area.top());
}

// The part of a control the user can see: what its parents, the window and the screen's free area
// leave of it. A control larger than that space shows as much of itself as the space holds.
bool inView(const QWidget& window, const QWidget& control, const QRect& area)
{
    QRect space = QRect(window.mapFromGlobal(area.topLeft()), area.size()) & window.rect();
    for (const QWidget* parent = control.parentWidget(); parent && parent != &window;
         parent = parent->parentWidget())
        space &= QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size());
    const QRect place(control.mapTo(&window, QPoint(0, 0)), control.size());
    const QRect seen = place & space;
    return seen.width() == qMin(place.width(), space.width()) &&
           seen.height() == qMin(place.height(), space.height());
}

QString nameOf(const QWidget& control)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(control.metaObject()->className()),
                                       control.objectName());
}

// Every control the user can put the focus on.
QList<QWidget*> controlsOf(const QWidget& window)
{
    QList<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>())
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
            control->isVisibleTo(&window) && control->window() == &window)
            controls << control;
    return controls;
}

std::unique_ptr<QWidget> printReports(QWidget* mainWindow, int)
{
    return std::make_unique<TfrmPrintReports>(mainWindow);
}

// Every window the program opens, the main window first.
std::vector<std::pair<const char*, WindowMaker>> everyWindow()
{
    return {
        {"main window", WindowMaker()},
        {"non-members",
         [](QWidget* main, int) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmNonMembers>(main);
         }},
        {"deleted members",
         [](QWidget* main, int) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmDeletions>(main);
         }},
        {"report selection", printReports},
        // Opened from the report selection, which stays open under it.
        {"label options",
         [](QWidget* main, int member) -> std::unique_ptr<QWidget> {
             QWidget* opener = printReports(main, member).release();
             opener->setAttribute(Qt::WA_DeleteOnClose);
             opener->show();
             auto window = std::make_unique<TfrmLabelOptions>(opener);
             QObject::connect(window.get(), &QObject::destroyed, opener, &QWidget::close);
             return window;
         }},
        {"history",
         [](QWidget* main, int) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmHistory>(QStringLiteral("Member Smith Ann"),
                                                  std::vector<History::Entry>(), main);
         }},
        {"dues",
         [](QWidget* main, int member) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmDues>(member, QStringLiteral("Member Smith Ann"), main);
         }},
        {"collect dues",
         [](QWidget* main, int) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmCollectDues>(main);
         }},
        {"dues printouts",
         [](QWidget* main, int) -> std::unique_ptr<QWidget> {
             return std::make_unique<TfrmDuesPrint>(main);
         }},
    };
}

QScrollArea* scrollAreaOf(const QWidget& window)
{
    return window.findChild<QScrollArea*>();
}

bool scrolls(const QWidget& window)
{
    const QScrollArea* scroll = scrollAreaOf(window);
    return scroll &&
           (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible());
}
} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class SmallScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlCanBeReachedOnASmallScreen_data();
    void everyControlCanBeReachedOnASmallScreen();
    void theMainWindowScrollsOnALaptop();
    void theMainWindowScrollsOnlyUpAndDownOnAWideLaptop();
    void aLargeScreenShowsTheWindowsAsLaidOut_data();
    void aLargeScreenShowsTheWindowsAsLaidOut();
    void aWindowMovedToAnotherScreenFitsThatScreen();
};

void SmallScreensTest::everyControlCanBeReachedOnASmallScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<WindowMaker>("make");
    for (const char* screen : {WideLaptop, Laptop, LaptopAt200})
        for (const auto& [name, make] : everyWindow())
            QTest::addRow("%s, %s", name, screen) << QString::fromLatin1(screen) << make;
}

// The window fits the screen's free area; Tab brings each control it reaches into view, and so
// does putting the focus on any enabled control, Tab or not.
void SmallScreensTest::everyControlCanBeReachedOnASmallScreen()
{
    QFETCH(QString, screen);
    QFETCH(WindowMaker, make);
    ScreenFixture f(make);
    f.showOn(screenNamed(screen));
    const QWidget& window = f.shown();
    const QRect area = screenNamed(screen)->availableGeometry();
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(placeOf(window, area)));

    const QList<QWidget*> controls = controlsOf(window);
    QVERIFY(!controls.isEmpty());
    for (qsizetype step = 0; step < 2 * controls.size(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(
            focused && focused->window() == &window,
            qPrintable(focused ? nameOf(*focused) + " in " + nameOf(*focused->window()) : "none"));
        QVERIFY2(inView(window, *focused, area), qPrintable(nameOf(*focused)));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QWidget* control : controls) {
        control->setFocus(Qt::OtherFocusReason);
        QVERIFY2(inView(window, *control, area), qPrintable(nameOf(*control)));
    }
}

// The main window is larger than the laptop's screen both ways: it scrolls both ways, and can be
// made larger again up to its own size with the scroll bars.
void SmallScreensTest::theMainWindowScrollsOnALaptop()
{
    ScreenFixture f({});
    f.showOn(screenNamed(Laptop));
    const QScrollArea* scroll = scrollAreaOf(*f.window);
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QCOMPARE(f.window->maximumSize(), QSize(1092 + scroll->verticalScrollBar()->width(),
                                            793 + scroll->horizontalScrollBar()->height()));
    QVERIFY(f.window->minimumSize().width() < 1092 && f.window->minimumSize().height() < 793);
}

// A screen wide enough but too low: the main window scrolls up and down only, as wide as before
// with the scroll bar beside its content.
void SmallScreensTest::theMainWindowScrollsOnlyUpAndDownOnAWideLaptop()
{
    ScreenFixture f({});
    f.showOn(screenNamed(WideLaptop));
    const QScrollArea* scroll = scrollAreaOf(*f.window);
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(f.window->width(), 1092 + scroll->verticalScrollBar()->width());
    QCOMPARE(scroll->viewport()->width(), 1092);
}

void SmallScreensTest::aLargeScreenShowsTheWindowsAsLaidOut_data()
{
    QTest::addColumn<WindowMaker>("make");
    // A control of each window placed at a fixed position, where its form puts it in the window.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    const std::map<std::string, std::pair<QString, QRect>> samples = {
        {"main window", {"BtnSave", QRect(390, 633, 117, 40)}},
        {"non-members", {"BtnClose", QRect(487, 243, 110, 40)}},
        {"deleted members", {"BtnRestore", QRect(539, 195, 130, 40)}},
        {"report selection", {"LBMembers", QRect(248, 62, 217, 297)}},
        {"label options", {"CBStock", QRect(16, 32, 298, 21)}}};
    for (const auto& [name, make] : everyWindow()) {
        const auto sample = samples.find(name);
        QTest::addRow("%s", name) << make
                                  << (sample != samples.end() ? sample->second.first : QString())
                                  << (sample != samples.end() ? sample->second.second : QRect());
    }
}

// Where the screen holds the windows, they open at their own sizes, their controls where their
// forms put them, with nothing to scroll.
void SmallScreensTest::aLargeScreenShowsTheWindowsAsLaidOut()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, control);
    QFETCH(QRect, place);
    ScreenFixture f(make);
    f.showOn(screenNamed(Desktop));
    const QWidget& window = f.shown();
    QCOMPARE(window.size(), f.laidOut);
    QVERIFY(!scrollAreaOf(window));
    if (!control.isEmpty()) {
        const auto* placed = window.findChild<QWidget*>(control);
        QVERIFY(placed);
        QCOMPARE(QRect(placed->mapTo(&window, QPoint(0, 0)), placed->size()), place);
    }
}

// Looked at again on another screen: on the laptop's the main window fits and scrolls; back on the
// desktop's it is as laid out, of its fixed size, with nothing to scroll.
void SmallScreensTest::aWindowMovedToAnotherScreenFitsThatScreen()
{
    ScreenFixture f({});
    f.showOn(screenNamed(Desktop));
    QCOMPARE(f.window->size(), QSize(1092, 793));
    const QRect laptop = screenNamed(Laptop)->availableGeometry();
    f.window->move(laptop.topLeft());
    QTRY_COMPARE(f.window->screen(), screenNamed(Laptop));
    QTRY_VERIFY2(laptop.contains(f.window->frameGeometry()),
                 qPrintable(placeOf(*f.window, laptop)));
    QTRY_VERIFY(scrolls(*f.window));

    const QRect desktop = screenNamed(Desktop)->availableGeometry();
    f.window->move(desktop.topLeft() + QPoint(40, 30));
    QTRY_COMPARE(f.window->size(), QSize(1092, 793));
    QCOMPARE(f.window->minimumSize(), QSize(1092, 793));
    QTRY_VERIFY(!scrolls(*f.window));
    const QWidget* save = f.window->findChild<QWidget*>(QStringLiteral("BtnSave"));
    QCOMPARE(save->mapTo(f.window.get(), QPoint(0, 0)), QPoint(390, 633));
}

int main(int argc, char** argv)
{
    // Side by side, so that the centre of a window standing in a screen's top left corner lies in
    // that screen or in none, never in the next one.
    useOffscreenScreens(R"([
        {"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Wide laptop", "x": 1920, "y": 0, "width": 1366, "height": 768,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Laptop", "x": 3286, "y": 0, "width": 1024, "height": 768,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Laptop at 200%", "x": 4310, "y": 0, "width": 512, "height": 384,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}])");
    KivaroApplication app(argc, argv);
    Look::apply(app);
    SmallScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screens.moc"

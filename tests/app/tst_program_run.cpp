/*
 * Runs the whole program inside one application on a 1920x1080 offscreen desktop screen and drives
 * it from zero-delay timers. runDoing queues the user's actions, and runProgram then runs the
 * event loop until the main window closes. Each nested modal dialog is reached the same way: a
 * timer set just before the click that opens the dialog fires inside that dialog's own loop.
 * Before each test, init writes fresh settings with one member and installs dialogs that record
 * what they show. The tests check that the main window is centred again at each start, and that
 * printing labels leaves the settings file byte for byte unchanged.
 */
#include "DesktopScreen.h"
#include "ErrorHandler.h"
#include "LabelPrint.h"
#include "ProgramRun.h"
#include "RadioGroup.h"
#include "RecordingPresenter.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uLabelOptions.h"
#include "uLib.h"
#include "uMainForm.h"
#include "uPrintReports.h"

#include <functional>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {
template <typename T> T* childOf(const QWidget& window, const char* name)
{
    // A missing widget ends the whole run here, so no later line dereferences a null pointer.
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

template <typename T> T& activeModal()
{
    // The cast gives null both when no modal window is open and when the active one is of another
    // type.
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window)
        qFatal("the expected window is not open");
    return *window;
}

void click(const QWidget& window, const char* button)
{
    QTest::mouseClick(childOf<QPushButton>(window, button), Qt::LeftButton);
}

// Runs the program as it starts from its settings; once the main window is up, the user does
// what is given, then closes the main window, which ends the run.
void runDoing(const std::function<void(TfrmMainForm&)>& user)
{
    // The timer fires only once runProgram's event loop runs, so frmMainForm already exists when
    // it is read. The lambda can capture by reference because runDoing does not return before
    // runProgram does.
    QTimer::singleShot(0, [&] {
        TfrmMainForm& mainWindow = *frmMainForm;
        if (!QTest::qWaitForWindowExposed(&mainWindow))
            qFatal("the main window was not shown");
        user(mainWindow);
        // Closing the main window is what makes runProgram return, here expected with 0.
        mainWindow.close();
    });
    QCOMPARE(runProgram(*qApp), 0);
}

// In the report selection: the labels, on the stock given, then Close.
void printLabelsOn(const QString& stock)
{
    auto& selection = activeModal<TfrmPrintReports>();
    // Item 6 of the group is the labels option.
    QAbstractButton* labels = childOf<RadioGroup>(selection, "MainPrintOptions")->item(6);
    // Clicks 6 pixels from the left edge at half height, a point inside the button.
    QTest::mouseClick(labels, Qt::LeftButton, {}, QPoint(6, labels->height() / 2));
    // Set before BtnPrint is clicked, because that click blocks in the label options dialog's
    // loop, where this timer then fires.
    QTimer::singleShot(0, [stock] {
        auto& options = activeModal<TfrmLabelOptions>();
        auto* stocks = childOf<QComboBox>(options, "CBStock");
        stocks->setCurrentIndex(stocks->findData(stock));
        click(options, "BtnPrint");
    });
    click(selection, "BtnPrint");
    // Closing the selection lets the main window's print handler return, so the user function can
    // finish.
    click(selection, "BtnClose");
}

QByteArray settingsBytes()
{
    // Raw bytes are compared, so any rewrite of the file is noticed, even one that keeps the same
    // values.
    QFile file(TestRegister::settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no settings file %s", qPrintable(file.fileName()));
    return file.readAll();
}
} // namespace

// The program as a whole, from its start to the closing of its main window.
class ProgramRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reg = std::make_unique<TestRegister>();
        m_reg->writeSettings();
        m_reg->addMember(QStringLiteral("Quinn"), QStringLiteral("Patrick"));
        // The returned recorder is kept so each test can read the texts the dialogs showed.
        m_dialogs = ScriptedDialogs::install();
    }
    // Dropping the register after each test keeps the next test's init from finding this one's
    // data.
    void cleanup() { m_reg.reset(); }

    void mainWindowOpensCentredAtEveryStart();
    void aRunThatPrintsLabelsWritesNoSetting();

private:
    std::unique_ptr<TestRegister> m_reg;
    ScriptedDialogs* m_dialogs = nullptr;
};

void ProgramRunTest::mainWindowOpensCentredAtEveryStart()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Off the centre by 25 and 15, so a remembered place would differ from a centred one.
    const QPoint moved = area.topLeft() + QPoint(25, 15);
    runDoing([&](TfrmMainForm& mainWindow) {
        mainWindow.move(moved);
        // Waits, because the move may reach the frame geometry only after more events.
        QTRY_COMPARE(mainWindow.frameGeometry().topLeft(), moved);
    });
    QRect next;
    runDoing([&](TfrmMainForm& mainWindow) { next = mainWindow.frameGeometry(); });
    // Allows a difference of 2 in x and y together; for example, a centre that is 1 right and 1
    // down still passes.
    QVERIFY2((next.center() - area.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("at %1,%2").arg(next.left()).arg(next.top())));
    QCOMPARE(m_dialogs->textsOf(QStringLiteral("error")), QStringList());
}

// The settings are only read: the label stock chosen goes to the choices file, and the closing of
// the main window writes nothing.
void ProgramRunTest::aRunThatPrintsLabelsWritesNoSetting()
{
    RecordingPresenter* printed = RecordingPresenter::install();
    const QByteArray before = settingsBytes();
    runDoing([](TfrmMainForm& mainWindow) {
        // A moved main window, so that closing it would have a position to save if the program
        // saved one.
        mainWindow.move(mainWindow.pos() + QPoint(30, 20));
        QTimer::singleShot(0, [] { printLabelsOn(QStringLiteral("a4-21")); });
        click(mainWindow, "BtnPrint");
    });
    // Exactly one report was shown, and it was the label report.
    QCOMPARE(printed->presented.size(), size_t(1));
    QCOMPARE(printed->presented.front().name, QStringLiteral("frxRptLabels"));
    QCOMPARE(settingsBytes(), before);
    // The chosen stock is found in the choices file instead.
    QCOMPARE(QSettings(userChoicesFile(TDM::KeyPath), QSettings::IniFormat)
                 .value(QStringLiteral("LabelStock"))
                 .toString(),
             QStringLiteral("a4-21"));
    QCOMPARE(rememberedLabelStock().name, QStringLiteral("a4-21"));
    QCOMPARE(m_dialogs->textsOf(QStringLiteral("error")), QStringList());
}

int main(int argc, char** argv)
{
    // Must run before the application is built, because the platform and its screens are chosen
    // when the application is constructed.
    useDesktopScreen();
    KivaroApplication app(argc, argv);
    ProgramRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program_run.moc"

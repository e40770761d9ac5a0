/*
 * Unit tests of the library helpers. They cover number checking, the version string, reading
 * values from the settings INI file, a separate file for user choices, how missing keys are
 * reported when the data module is created, and the wrapper that keeps handler exceptions from
 * unwinding through Qt. init installs fresh scripted dialogs before each test; they record every
 * dialog shown and answer informOkCancel from a queued list. Most tests write their own settings
 * through a TestRegister and then edit them directly, so each test sets up its own case.
 */
#include "DatabaseError.h"
#include "ErrorHandler.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uDataModule.h"
#include "uLib.h"

#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSize>
#include <QTest>

namespace {
// A window with one handler, connected the way the program's windows connect theirs.
class FaultyWindow : public QPushButton
{
public:
    // The test sets this to a function that throws, and each click calls it.
    std::function<void()> fault;
    int clicks = 0;
    void ButtonClick()
    {
        // Counted before the fault, so the count shows that the handler ran even though it threw.
        ++clicks;
        fault();
    }
};
} // namespace

// Needed so that std::function can be a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

class ULibTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dialogs = ScriptedDialogs::install(); }
    void isValidNumber_data();
    void isValidNumber();
    void versionIsTheProjectVersion();
    void readsPresentAndMissingValues();
    void missingKeyIsReportedOncePerValue();
    void nonTextValueIsAnError();
    void valueWithCommaIsReadWhole_data();
    void valueWithCommaIsReadWhole();
    void choicesAreKeptInAFileOfTheirOwn();
    void earlierChoiceIsReadButNeverWritten();
    void uncaughtHandlerErrorIsShownAndProgramGoesOn_data();
    void uncaughtHandlerErrorIsShownAndProgramGoesOn();

private:
    ScriptedDialogs* m_dialogs = nullptr;
};

void ULibTest::isValidNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("1234") << "1234" << true;
    QTest::newRow("max 32-bit") << "2147483647" << true;
    // Only digits are checked, not range, so a number past 32 bits still passes.
    QTest::newRow("too big still digits") << "99999999999" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    // A leading zero is refused, except for "0" on its own.
    QTest::newRow("leading zero") << "007" << false;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("leading blank") << " 12" << false;
    QTest::newRow("trailing blank") << "12 " << false;
    QTest::newRow("blank then zero") << " 0" << false;
    QTest::newRow("sign") << "-5" << false;
    QTest::newRow("tab only") << "\t" << false;
    // Non-ASCII digits are refused, even though they are digits in Unicode.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661\u0662") << false;
}

void ULibTest::isValidNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidNumber(text), valid);
}

void ULibTest::versionIsTheProjectVersion()
{
    QCOMPARE(GetAppVersion(), QStringLiteral("1.0.3.1"));
}

void ULibTest::readsPresentAndMissingValues()
{
    TestRegister reg;
    reg.writeSettings();
    {
        QSettings settings(TestRegister::settingsFile(), QSettings::IniFormat);
        // A missing key reads as an empty string.
        settings.remove(QStringLiteral("Documents"));
        // The value read is cut at the NUL character, as the comparison below shows.
        settings.setValue(QStringLiteral("Reports"), QStringLiteral("before\u0000after"));
    }
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("DataPath")), reg.databasePath());
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("Documents")), QString());
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("Reports")), QStringLiteral("before"));
    // GetRegistryValue itself opens no dialog for a missing or cut value.
    QVERIFY(m_dialogs->shown.isEmpty());
}

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which still compares cleanly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void ULibTest::choicesAreKeptInAFileOfTheirOwn()
{
    const QString choice = QStringLiteral("LabelStock");
    const QString file = userChoicesFile(TDM::KeyPath);
    // The choices file lies under the XDG config folder, apart from the settings file.
    QVERIFY2(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1Char('/')),
             qPrintable(file));
    QVERIFY2(file.endsWith(QStringLiteral("/Olvarin Software/Kivaro-choices.ini")),
             qPrintable(file));

    // Whether or not the settings exist, they stay exactly as they were.
    TestRegister::removeSettings();
    // With no choice saved yet, the value is invalid rather than an empty string.
    QVERIFY(!GetUserChoice(TDM::KeyPath, choice).isValid());
    QVERIFY(SetUserChoice(TDM::KeyPath, choice, QStringLiteral("a4-21")));
    // Saving a choice must not create the settings file.
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
    QCOMPARE(GetUserChoice(TDM::KeyPath, choice).toString(), QStringLiteral("a4-21"));

    TestRegister reg;
    reg.writeSettings();
    const QByteArray settings = bytesOf(TestRegister::settingsFile());
    QVERIFY(SetUserChoice(TDM::KeyPath, choice, QStringLiteral("letter-30")));
    QCOMPARE(GetUserChoice(TDM::KeyPath, choice).toString(), QStringLiteral("letter-30"));
    // Settings stay byte-identical while the choice changes.
    QCOMPARE(bytesOf(TestRegister::settingsFile()), settings);
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(choice).toString(),
             QStringLiteral("letter-30"));
    // Neither the group nor others may read the choices file.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QVERIFY(m_dialogs->shown.isEmpty());
}

// An earlier Kivaro kept the choices in a group of the settings: read there until chosen anew.
void ULibTest::earlierChoiceIsReadButNeverWritten()
{
    const QString choice = QStringLiteral("LabelStock");
    TestRegister reg;
    reg.writeSettings();
    {
        QSettings settings(TestRegister::settingsFile(), QSettings::IniFormat);
        // The earlier place for a choice was a Choices group in the settings file itself.
        settings.setValue(QStringLiteral("Choices/LabelStock"), QStringLiteral("a4-24"));
    }
    const QByteArray settings = bytesOf(TestRegister::settingsFile());
    // With nothing in the choices file yet, the value comes from the old group.
    QCOMPARE(GetUserChoice(TDM::KeyPath, choice).toString(), QStringLiteral("a4-24"));
    QVERIFY(SetUserChoice(TDM::KeyPath, choice, QStringLiteral("a4-14")));
    // Once a choice is saved in its own file, it is preferred over the value still in the settings
    // group.
    QCOMPARE(GetUserChoice(TDM::KeyPath, choice).toString(), QStringLiteral("a4-14"));
    QCOMPARE(bytesOf(TestRegister::settingsFile()), settings);
}

void ULibTest::missingKeyIsReportedOncePerValue()
{
    TestRegister::removeSettings();
    // One answer is used for each dialog, in order; alternating OK and Cancel shows that the
    // answer does not change what follows.
    m_dialogs->answers = {true, false, true, false}; // OK and Cancel behave alike
    TDM dm;
    try {
        // With no settings file, every value read during creation is missing.
        dm.OnCreate(GetRegistryValue);
        QFAIL("connecting to N/A must fail");
    } catch (const DatabaseError&) {
    }
    QCOMPARE(m_dialogs->textsOf(QStringLiteral("informOkCancel")),
             QStringList(4, QStringLiteral("Key not found! Call SUPPORT!")));
    for (const QString& value :
         {Permissions.DataPath, Permissions.Reports, Permissions.Backups, Permissions.Documents})
        QCOMPARE(value, QStringLiteral("N/A"));
}

void ULibTest::nonTextValueIsAnError()
{
    TestRegister reg;
    reg.writeSettings();
    {
        QSettings settings(TestRegister::settingsFile(), QSettings::IniFormat);
        // A value of another type than text, written through QSettings.
        settings.setValue(QStringLiteral("Backups"), QSize(1, 2));
    }
    try {
        GetRegistryValue(TDM::KeyPath, QStringLiteral("Backups"));
        QFAIL("a size is not a text");
    } catch (const DatabaseError& e) {
        // The error names the key, so the message points to the setting at fault.
        QVERIFY(e.message().contains(QStringLiteral("Backups")));
    }
}

// Qt reads a hand-written value with a comma as a list; a folder's name may well hold one.
void ULibTest::valueWithCommaIsReadWhole_data()
{
    QTest::addColumn<QString>("written");
    QTest::newRow("folder with a comma") << "/srv/Firemen, Kivaro/Database/Kivaro.sqlite";
    QTest::newRow("server schema list")
        << "postgresql://clerk@db/kivaro?options=-csearch_path%3Da,b";
    QTest::newRow("comma and blanks") << "/srv/a ,  b/Kivaro.sqlite";
}

void ULibTest::valueWithCommaIsReadWhole()
{
    QFETCH(QString, written);
    TestRegister reg;
    reg.writeSettings();
    QFile file(TestRegister::settingsFile());
    // The file is written by hand, so the value is stored unquoted, as a person editing it would
    // leave it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write("[General]\nDataPath=" + written.toUtf8() + "\n");
    file.close();
    {
        const QSettings settings(TestRegister::settingsFile(), QSettings::IniFormat);
        // Confirms that plain QSettings reads the value as a list, which is the case
        // GetRegistryValue must handle.
        QCOMPARE(settings.value(QStringLiteral("DataPath")).metaType().id(),
                 int(QMetaType::QStringList));
    }
    // The value comes back whole, with the comma and any blanks around it, as in "a ,  b".
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("DataPath")), written);
}

void ULibTest::uncaughtHandlerErrorIsShownAndProgramGoesOn_data()
{
    QTest::addColumn<std::function<void()>>("fault");
    QTest::addColumn<QString>("shown");
    QTest::newRow("database error")
        << std::function<void()>([] { throw DatabaseError(QStringLiteral("no such table: X")); })
        << "no such table: X";
    QTest::newRow("standard exception")
        << std::function<void()>([] { throw std::length_error("too long"); }) << "too long";
    QTest::newRow("anything else")
        << std::function<void()>([] { throw 42; }) << "An unexpected error occurred.";
}

// Nothing may unwind through Qt's event handling: an escape would reach this test function and
// fail it.
void ULibTest::uncaughtHandlerErrorIsShownAndProgramGoesOn()
{
    QFETCH(std::function<void()>, fault);
    QFETCH(QString, shown);
    FaultyWindow window;
    window.fault = fault;
    // The handler is wrapped by guarded, which catches what ButtonClick throws and shows it in an
    // error dialog.
    connect(&window, &QPushButton::clicked, &window, guarded(&window, &FaultyWindow::ButtonClick));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&window, Qt::LeftButton);
    // A second click shows that the window still works after the first error.
    QTest::mouseClick(&window, Qt::LeftButton);
    QCOMPARE(window.clicks, 2);
    QCOMPARE(m_dialogs->textsOf(QStringLiteral("error")), QStringList(2, shown));
}

int main(int argc, char** argv)
{
    // No desktop screen is set here, so the default offscreen platform is used.
    KivaroApplication app(argc, argv);
    ULibTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ulib.moc"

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
    std::function<void()> fault;
    int clicks = 0;
    void ButtonClick()
    {
        ++clicks;
        fault();
    }
};
} // namespace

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
    void choicesAreKeptBesideTheSettings();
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
    QTest::newRow("too big still digits") << "99999999999" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("leading zero") << "007" << false;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("leading blank") << " 12" << false;
    QTest::newRow("trailing blank") << "12 " << false;
    QTest::newRow("blank then zero") << " 0" << false;
    QTest::newRow("sign") << "-5" << false;
    QTest::newRow("tab only") << "\t" << false;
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
        settings.remove(QStringLiteral("Documents"));
        settings.setValue(QStringLiteral("Reports"), QStringLiteral("before\u0000after"));
    }
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("DataPath")), reg.databasePath());
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("Documents")), QString());
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("Reports")), QStringLiteral("before"));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void ULibTest::choicesAreKeptBesideTheSettings()
{
    const QString choice = QStringLiteral("LabelStock");
    // Without the key nothing is written: a file of choices alone would hide a missing set-up.
    TestRegister::removeSettings();
    QVERIFY(!SetUserChoice(TDM::KeyPath, choice, QStringLiteral("a4-21")));
    QVERIFY(!QFileInfo::exists(TestRegister::settingsFile()));
    QVERIFY(!GetUserChoice(TDM::KeyPath, choice).isValid());

    TestRegister reg;
    reg.writeSettings();
    QVERIFY(SetUserChoice(TDM::KeyPath, choice, QStringLiteral("a4-21")));
    QCOMPARE(GetUserChoice(TDM::KeyPath, choice).toString(), QStringLiteral("a4-21"));
    // The four settings the program reads stay as they were, and no fifth one appears among them.
    QCOMPARE(GetRegistryValue(TDM::KeyPath, QStringLiteral("DataPath")), reg.databasePath());
    QCOMPARE(GetRegistryValue(TDM::KeyPath, choice), QString());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void ULibTest::missingKeyIsReportedOncePerValue()
{
    TestRegister::removeSettings();
    m_dialogs->answers = {true, false, true, false}; // OK and Cancel behave alike
    TDM dm;
    try {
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
        settings.setValue(QStringLiteral("Backups"), QSize(1, 2));
    }
    try {
        GetRegistryValue(TDM::KeyPath, QStringLiteral("Backups"));
        QFAIL("a size is not a text");
    } catch (const DatabaseError& e) {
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
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write("[General]\nDataPath=" + written.toUtf8() + "\n");
    file.close();
    {
        const QSettings settings(TestRegister::settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("DataPath")).metaType().id(),
                 int(QMetaType::QStringList));
    }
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
    connect(&window, &QPushButton::clicked, &window, guarded(&window, &FaultyWindow::ButtonClick));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&window, Qt::LeftButton);
    QTest::mouseClick(&window, Qt::LeftButton);
    QCOMPARE(window.clicks, 2);
    QCOMPARE(m_dialogs->textsOf(QStringLiteral("error")), QStringList(2, shown));
}

int main(int argc, char** argv)
{
    KivaroApplication app(argc, argv);
    ULibTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ulib.moc"

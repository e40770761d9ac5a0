#include "OpenRegister.h"
#include "PageText.h"
#include "Printouts.h"
#include "RadioGroup.h"
#include "RecordingPresenter.h"
#include "ScriptedDialogs.h"
#include "uPrintReports.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The selection window over an open register, shown, with scripted dialogs and a recorder in
// place of the preview.
struct Window
{
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    RecordingPresenter* previews = RecordingPresenter::install();
    std::unique_ptr<TfrmPrintReports> form;

    void open()
    {
        form = std::make_unique<TfrmPrintReports>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    template <typename T = QWidget> T* get(const char* name) const
    {
        T* widget = form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // On the round indicator: a click far right of a short caption does not hit the button.
    void choose(const char* group, int item) const
    {
        QAbstractButton* radio = get<RadioGroup>(group)->item(item);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        QVERIFY2(radio->isChecked(), group);
    }

    void print() const { QTest::mouseClick(get<QPushButton>("BtnPrint"), Qt::LeftButton); }

    QStringList presentedNames() const
    {
        QStringList names;
        for (const report::PreparedReport& report : previews->presented)
            names << report.name;
        return names;
    }
};

QStringList itemsOf(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

void addCompanyMembers(const TestRegister& reg)
{
    reg.addMember(QStringLiteral("Salt"), QStringLiteral("Sam"),
                  {{QStringLiteral("Company"), QStringLiteral("Salvage")}});
    reg.addMember(QStringLiteral("Hook"), QStringLiteral("Hal"),
                  {{QStringLiteral("Company"), QStringLiteral("Hooks")}});
    reg.addMember(QStringLiteral("Sage"), QStringLiteral("Sue"),
                  {{QStringLiteral("Company"), QStringLiteral("Salvage")},
                   {QStringLiteral("Relation"), QStringLiteral("****")}});
}
} // namespace

class PrintReportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtFromItsForm_data();
    void builtFromItsForm();
    void captionsOfTheChoices();
    void creationListsEverybodyAndSelectsFirstItems();
    void optionShowsItsPrintout_data();
    void optionShowsItsPrintout();
    void statusOptionPrintsNothing();
    void companyListOfTheChosenCompany();
    void companyWithoutMembersOpensNoPreview();
    void companyOutsideTheSixBindsNothing();
    void companyStatementErrorIsFollowedByNoRecords();
    void printDateChangesNothing();
    void listErrorLeavesNothingSelected();
    void openedModallyAndHeldWhileOpen();
};

void PrintReportsTest::builtFromItsForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("main options") << "MainPrintOptions" << QRect(24, 16, 185, 137)
                                  << "Main Print Options";
    QTest::newRow("companies") << "CompanyOptions" << QRect(24, 199, 185, 105)
                               << "Select Company for Report";
    QTest::newRow("label") << "Label1" << QRect(248, 16, 88, 13) << "Date to Start Print";
    QTest::newRow("date") << "PrintDate" << QRect(248, 35, 97, 21) << "12/14/2025";
    QTest::newRow("list") << "LBMembers" << QRect(248, 62, 217, 297) << "";
    QTest::newRow("print") << "BtnPrint" << QRect(105, 397, 138, 40) << "Print Report";
    QTest::newRow("close") << "BtnClose" << QRect(257, 397, 138, 40) << "Close";
}

void PrintReportsTest::builtFromItsForm()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    OpenRegister open;
    Window window;
    window.open();
    QCOMPARE(window.form->windowTitle(),
             QStringLiteral("Olvarin Software Dunvey FC Kivaro Print Reports"));
    QCOMPARE(window.form->size(), QSize(483, 457));
    QVERIFY(!(window.form->windowFlags() &
              (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QWidget* widget = window.get(qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    QString shown;
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        shown = box->title();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        shown = label->text();
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        shown = button->text();
    else if (auto* date = qobject_cast<QDateEdit*>(widget))
        shown = date->text();
    QCOMPARE(shown, text);
}

void PrintReportsTest::captionsOfTheChoices()
{
    OpenRegister open;
    Window window;
    window.open();
    QCOMPARE(window.get<RadioGroup>("MainPrintOptions")->items(),
             (QStringList{"Print Master List by First Name", "Print Master List by Last Name",
                          "Print Non Member List", "Print Membership by Company",
                          "Print Lists by Status", "Print Deleted Members", "Entire Kivaro Labels",
                          "Print Blank Dues List 2019-2025", "Print Blank Dues List 2026-2032"}));
    QCOMPARE(window.get<RadioGroup>("CompanyOptions")->items(),
             (QStringList{"Print Engine Company", "Print Hooks", "Print Hose", "Print Sheet 4",
                          "Print Rescue", "Print Bay"}));
}

void PrintReportsTest::creationListsEverybodyAndSelectsFirstItems()
{
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                       {{QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")}});
    open.reg.addMember(QStringLiteral("Doe"), QStringLiteral("Jane"));
    open.reg.addMember(
        QStringLiteral("Able"), QStringLiteral("Al"),
        {{QStringLiteral("Relation"), QStringLiteral("****")}, {QStringLiteral("Cards"), 1}});
    Window window;
    window.open();
    QCOMPARE(itemsOf(window.get<QListWidget>("LBMembers")),
             (QStringList{"3 Able Al", "2 Doe Jane", "1 Smith John1998"}));
    QCOMPARE(window.get<QDateEdit>("PrintDate")->date(), QDate(2025, 12, 14));
    QCOMPARE(window.get<RadioGroup>("MainPrintOptions")->itemIndex(), 0);
    QCOMPARE(window.get<RadioGroup>("CompanyOptions")->itemIndex(), 0);
    QVERIFY(window.dialogs->shown.isEmpty());
}

void PrintReportsTest::optionShowsItsPrintout_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("layout");
    QTest::newRow("by first name") << 0 << "frxReportData";
    QTest::newRow("by last name") << 1 << "frxLastNameReport";
    QTest::newRow("non-members") << 2 << "frxNonMembers";
    QTest::newRow("deleted members") << 5 << "frxDeleted";
    QTest::newRow("labels") << 6 << "frxRptLabels";
    QTest::newRow("dues 2019-2025") << 7 << "frxRpt20192025";
    QTest::newRow("dues 2026-2032") << 8 << "frxRPT20262032";
}

// Pressing twice prints twice; the window stays open in between.
void PrintReportsTest::optionShowsItsPrintout()
{
    QFETCH(int, item);
    QFETCH(QString, layout);
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    Window window;
    window.open();
    window.choose("MainPrintOptions", item);
    window.print();
    QVERIFY(window.form->isVisible());
    window.print();
    QCOMPARE(window.presentedNames(), (QStringList{layout, layout}));
    QVERIFY(window.dialogs->shown.isEmpty());
    QVERIFY(window.previews->problems.empty());
}

void PrintReportsTest::statusOptionPrintsNothing()
{
    OpenRegister open;
    Window window;
    window.open();
    window.choose("MainPrintOptions", 4);
    window.print();
    QCOMPARE(window.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("No Report For Status")});
    QVERIFY(window.previews->presented.empty());
}

void PrintReportsTest::companyListOfTheChosenCompany()
{
    OpenRegister open;
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    window.choose("MainPrintOptions", 3);
    window.choose("CompanyOptions", 3);
    window.print();
    window.choose("CompanyOptions", 1);
    window.print();
    QCOMPARE(window.presentedNames(), (QStringList{"frxRptCompanies", "frxRptCompanies"}));
    const report::PreparedReport& sheet4 = window.previews->presented[0];
    QCOMPARE(pagetext::textsOf(sheet4, QStringLiteral("Memo4")),
             QStringList{QStringLiteral("Sheet 4")});
    QCOMPARE(pagetext::textsOf(sheet4, QStringLiteral("name line")),
             (QStringList{" Sage, Sue", " Salt, Sam"}));
    const report::PreparedReport& hooks = window.previews->presented[1];
    QCOMPARE(pagetext::textsOf(hooks, QStringLiteral("Memo2")),
             QStringList{QStringLiteral("Corvel Hook & Ladder Co. #1")});
    QCOMPARE(pagetext::textsOf(hooks, QStringLiteral("name line")), QStringList{" Hook, Hal"});
    QVERIFY(window.dialogs->shown.isEmpty());
}

void PrintReportsTest::companyWithoutMembersOpensNoPreview()
{
    OpenRegister open;
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    window.choose("MainPrintOptions", 3);
    window.choose("CompanyOptions", 5);
    window.print();
    QCOMPARE(window.dialogs->textsOf(QStringLiteral("inform")),
             QStringList{QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND")});
    QVERIFY(window.previews->presented.empty());
}

void PrintReportsTest::companyOutsideTheSixBindsNothing()
{
    OpenRegister open;
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    QVERIFY(window.form->PrintCompany(6));
    const QStringList texts = window.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Kivaro Error: ")) &&
                 texts[0].contains(QStringLiteral("Param1")),
             qPrintable(texts[0]));
    QCOMPARE(texts[1], QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    QVERIFY(window.previews->presented.empty());
}

void PrintReportsTest::companyStatementErrorIsFollowedByNoRecords()
{
    OpenRegister open;
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    open.reg.exec(QStringLiteral("drop table KivMaster"));
    window.choose("MainPrintOptions", 3);
    window.print();
    const QStringList texts = window.dialogs->textsOf(QStringLiteral("inform"));
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(QStringLiteral("Kivaro Error: ")) &&
                 texts[0].contains(QStringLiteral("KivMaster")),
             qPrintable(texts[0]));
    QCOMPARE(texts[1], QStringLiteral("Kivaro Error: NO COMPANY RECORDS FOUND"));
    QVERIFY(window.previews->presented.empty());
}

void PrintReportsTest::printDateChangesNothing()
{
    OpenRegister open;
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"));
    Window window;
    window.open();
    window.print();
    window.get<QDateEdit>("PrintDate")->setDate(QDate(2020, 1, 1));
    window.print();
    QCOMPARE(window.previews->presented.size(), size_t(2));
    const auto textsOf = [](const report::PreparedReport& report) {
        QStringList texts;
        for (const report::PreparedText& text : report.pages.at(0).texts)
            texts << text.text;
        return texts;
    };
    QCOMPARE(textsOf(window.previews->presented[1]), textsOf(window.previews->presented[0]));
}

void PrintReportsTest::listErrorLeavesNothingSelected()
{
    OpenRegister open;
    open.reg.exec(QStringLiteral("drop table KivMaster"));
    Window window;
    window.open();
    QCOMPARE(window.dialogs->shown.size(), 1);
    QCOMPARE(window.dialogs->shown[0].kind, QStringLiteral("error"));
    QVERIFY2(
        window.dialogs->shown[0].text.contains(QStringLiteral("kivmaster"), Qt::CaseInsensitive),
        qPrintable(window.dialogs->shown[0].text));
    QCOMPARE(window.get<QListWidget>("LBMembers")->count(), 0);
    QCOMPARE(window.get<RadioGroup>("MainPrintOptions")->itemIndex(), -1);
    QCOMPARE(window.get<RadioGroup>("CompanyOptions")->itemIndex(), -1);
    window.print();
    QVERIFY(window.previews->presented.empty());
    QCOMPARE(window.dialogs->shown.size(), 1);
}

void PrintReportsTest::openedModallyAndHeldWhileOpen()
{
    OpenRegister open;
    ScriptedDialogs::install();
    RecordingPresenter* previews = RecordingPresenter::install();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = frmPrintReports && QApplication::activeModalWidget() == frmPrintReports;
        if (!frmPrintReports)
            return;
        QTest::mouseClick(frmPrintReports->findChild<QPushButton*>(QStringLiteral("BtnPrint")),
                          Qt::LeftButton);
        QTest::mouseClick(frmPrintReports->findChild<QPushButton*>(QStringLiteral("BtnClose")),
                          Qt::LeftButton);
    });
    showPrintReportsWindow(nullptr);
    QVERIFY(seen);
    QCOMPARE(frmPrintReports, nullptr);
    QCOMPARE(previews->presented.size(), size_t(1));
}

QTEST_MAIN(PrintReportsTest)
#include "tst_printreports.moc"

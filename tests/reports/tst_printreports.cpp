/*
 * Drives the report selection window and its label options dialog through real mouse clicks.
 * Scripted dialogs answer message boxes and file choosers, and a recording presenter keeps each
 * prepared printout in place of a preview. Each test opens a test register and installs those two
 * fakes before the window is built. It then picks among the radio groups, presses Print and checks
 * which layouts were prepared, the texts placed on their pages and the messages raised. The label
 * options dialog is modal, so its answers are queued on a zero-delay timer before Print and run
 * inside the dialog's own event loop.
 */
#include "OpenRegister.h"
#include "PageText.h"
#include "PrintoutPreview.h"
#include "Printouts.h"
#include "RadioGroup.h"
#include "RecordingPresenter.h"
#include "ScriptedDialogs.h"
#include "uDataModule.h"
#include "uLabelOptions.h"
#include "uLib.h"
#include "uPrintReports.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The selection window over an open register, shown, with scripted dialogs and a recorder in
// place of the preview.
struct Window
{
    // These are member initialisers, so both fakes are installed before open() constructs the
    // form; keep these declarations above form so that order holds.
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    RecordingPresenter* previews = RecordingPresenter::install();
    // Owned here so the window is destroyed when Window leaves scope, which is before the
    // OpenRegister declared earlier in each test.
    std::unique_ptr<TfrmPrintReports> form;

    // Must run before get, choose or print, which all dereference form. Waiting for exposure lets
    // the later mouse clicks land on a mapped window.
    void open()
    {
        form = std::make_unique<TfrmPrintReports>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Looks a child up by object name. A missing name stops the whole run through qFatal, so a
    // renamed widget shows at once instead of as a null dereference. T defaults to QWidget for
    // checks that need only geometry.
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
        // x = 6 lies near the left edge where the indicator is drawn, and y is the vertical
        // middle. QVERIFY2 reports the group name when the click left the item unchecked.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        QVERIFY2(radio->isChecked(), group);
    }

    // Tests read their results straight after this, relying on the click to finish preparing,
    // recording and answering any dialog before it returns.
    void print() const { QTest::mouseClick(get<QPushButton>("BtnPrint"), Qt::LeftButton); }

    // Gives the layout name of each recorded printout in the order Print produced them, so two
    // presses of one option give two equal entries.
    QStringList presentedNames() const
    {
        QStringList names;
        for (const report::PreparedReport& report : previews->presented)
            names << report.name;
        return names;
    }
};

// Copies every row's visible text top to bottom, so a whole list compares against one QStringList.
QStringList itemsOf(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// How the label options are to be answered.
struct LabelAnswer
{
    // Stock identifier matched against the combo box's item data, not its caption, e.g. kivaro-30
    // or a4-21.
    QString stock;
    // Kept as text, not a number, so refusals of blanks, letters and an empty field can be typed
    // in.
    QString start;
    // Index into RGWhom, whose captions are Every Member, Card-Marked Members and One Company, in
    // that order.
    int whom = 0;
    // Index into CBCompany, whose codes are Engine, Hooks, Hose, Salvage, Rescue and Bay, so 3 is
    // Salvage and 5 is Bay.
    int company = 0;
};

// Same lookup as Window::get, for dialogs that are not the selection window, such as a standalone
// TfrmLabelOptions or the one found as the active modal widget.
template <typename T> T* childOf(const QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// On the round indicator, as a user chooses.
void clickItem(RadioGroup* group, int item)
{
    // Clicks the same indicator point as Window::choose but asserts nothing, leaving callers to
    // check the effect themselves.
    QAbstractButton* radio = group->item(item);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// Fills every field without pressing a button, so callers decide between Print and Cancel.
void fillIn(TfrmLabelOptions& ask, const LabelAnswer& answer)
{
    auto* stock = childOf<QComboBox>(ask, "CBStock");
    // findData gives -1 for an identifier the dialog does not offer, which clears the selection;
    // the comparison below then fails instead of silently printing on another stock.
    stock->setCurrentIndex(stock->findData(answer.stock));
    QCOMPARE(stock->currentData().toString(), answer.stock);
    childOf<QLineEdit>(ask, "sEdtStart")->setText(answer.start);
    clickItem(childOf<RadioGroup>(ask, "RGWhom"), answer.whom);
    childOf<QComboBox>(ask, "CBCompany")->setCurrentIndex(answer.company);
}

// Answers the label options that the selection window is about to ask for, pressing Print, or
// Cancel when there is no answer.
void answerLabelOptions(const std::optional<LabelAnswer>& answer)
{
    // The timer fires only once the dialog's event loop runs, which happens inside the Print
    // click, so this must be queued before window.print(). The answer is captured by value because
    // the lambda runs after this function has returned. If the active modal widget is not the
    // label options dialog when it fires, the run stops.
    QTimer::singleShot(0, [answer] {
        auto* ask = qobject_cast<TfrmLabelOptions*>(QApplication::activeModalWidget());
        if (!ask)
            qFatal("the label options were not asked for");
        if (answer)
            fillIn(*ask, *answer);
        QTest::mouseClick(childOf<QPushButton>(*ask, answer ? "BtnPrint" : "BtnCancel"),
                          Qt::LeftButton);
    });
}

// An unstored choice is an invalid QVariant whose toString is empty, so tests compare with
// QString() to show nothing was remembered.
QString rememberedStockChoice()
{
    return GetUserChoice(TDM::KeyPath, QStringLiteral("LabelStock")).toString();
}

// Two members in Salvage (Salt, Sage) and one in Hooks (Hook), so Engine, Hose, Rescue and Bay
// have none. Only Sage also carries a Relation value.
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

// Each slot builds its own register and fakes. A slot ending in _data supplies rows to the slot of
// the same name without the suffix, which runs once per row.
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
    void labelsPrintAsChosen_data();
    void labelsPrintAsChosen();
    void labelsForNobodySayWhy();
    void cancelledLabelOptionsPrintNothing();
    void labelOptionsOfferTheRememberedStock_data();
    void labelOptionsOfferTheRememberedStock();
    void labelOptionsRefuseAFirstLabelOffTheSheet_data();
    void labelOptionsRefuseAFirstLabelOffTheSheet();
    void companyIsChosenOnlyForOneCompany();
    void pdfNamedAfterThePrintoutAndTheDay_data();
    void pdfNamedAfterThePrintoutAndTheDay();
    void pdfProposedInTheReportsFolder_data();
    void pdfProposedInTheReportsFolder();
    void pdfFolderChosenIsProposedNextTime();
};

void PrintReportsTest::builtFromItsForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Each row gives an object name, its expected geometry in pixels inside the window and the
    // caption a user sees.
    QTest::newRow("main options") << "MainPrintOptions" << QRect(24, 16, 185, 137)
                                  << "Main Print Options";
    QTest::newRow("companies") << "CompanyOptions" << QRect(24, 199, 185, 105)
                               << "Select Company for Report";
    QTest::newRow("label") << "Label1" << QRect(248, 16, 88, 13) << "Date to Start Print";
    QTest::newRow("date") << "PrintDate" << QRect(248, 35, 97, 21) << "12/14/2025";
    // The list matches no caption branch in builtFromItsForm, so its expected text is empty.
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
    // The title, fixed size and lack of minimise and maximise buttons are checked again in every
    // row.
    QCOMPARE(window.form->windowTitle(),
             QStringLiteral("Olvarin Software Dunvey FC Kivaro Print Reports"));
    QCOMPARE(window.form->size(), QSize(483, 457));
    QVERIFY(!(window.form->windowFlags() &
              (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QWidget* widget = window.get(qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    // Chooses the caption by widget type; a widget matching none of these, such as the member
    // list, leaves shown empty.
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
    // Other tests choose by these positions: 3 prints membership by company, 4 lists by status and
    // 6 the labels, and company position 3 is captioned Print Sheet 4.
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
    // Three members with different extras: Smith has a join date, Able a Relation value and a
    // Cards flag, and Doe neither.
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                       {{QStringLiteral("JoinKiv"), QStringLiteral("1998-03-07T00:00:00")}});
    open.reg.addMember(QStringLiteral("Doe"), QStringLiteral("Jane"));
    open.reg.addMember(
        QStringLiteral("Able"), QStringLiteral("Al"),
        {{QStringLiteral("Relation"), QStringLiteral("****")}, {QStringLiteral("Cards"), 1}});
    Window window;
    window.open();
    // Rows come sorted by last name behind a number that here follows the order of addition. Only
    // Smith, the one with a join date, shows a year, written straight after the first name. Able's
    // Relation and Cards values add nothing to his row.
    QCOMPARE(itemsOf(window.get<QListWidget>("LBMembers")),
             (QStringList{"3 Able Al", "2 Doe Jane", "1 Smith John1998"}));
    // Opening sets the print date to the program's clock day and checks the first item of each
    // radio group, with no message raised.
    QCOMPARE(window.get<QDateEdit>("PrintDate")->date(), QDate(2025, 12, 14));
    QCOMPARE(window.get<RadioGroup>("MainPrintOptions")->itemIndex(), 0);
    QCOMPARE(window.get<RadioGroup>("CompanyOptions")->itemIndex(), 0);
    QVERIFY(window.dialogs->shown.isEmpty());
}

void PrintReportsTest::optionShowsItsPrintout_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("layout");
    // Only options that print straight away are listed. Company, status and labels need a company,
    // give a message or ask for label options, and are tested separately.
    QTest::newRow("by first name") << 0 << "frxReportData";
    QTest::newRow("by last name") << 1 << "frxLastNameReport";
    QTest::newRow("non-members") << 2 << "frxNonMembers";
    QTest::newRow("deleted members") << 5 << "frxDeleted";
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
    // Between the presses the window must still be visible. Each press adds one printout of the
    // same layout, and neither press may raise a message or a presenter problem.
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
    // Option 4 gives one inform message and prepares nothing, even on an empty register.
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
    // Company option 3 is captioned Print Sheet 4 yet lists the Salvage members, and option 1
    // lists Hooks. The two presses yield the same layout with different headings and names.
    window.choose("MainPrintOptions", 3);
    window.choose("CompanyOptions", 3);
    window.print();
    window.choose("CompanyOptions", 1);
    window.print();
    QCOMPARE(window.presentedNames(), (QStringList{"frxRptCompanies", "frxRptCompanies"}));
    const report::PreparedReport& sheet4 = window.previews->presented[0];
    // Memo4 and Memo2 are the heading texts found in each printout; each name line is last name,
    // comma, first name, with a leading space, sorted by last name.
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
    // Bay, option 5, has no members, so Print informs once and opens no preview.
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
    // Called with 6, one past the last of the six options, PrintCompany still returns true. The
    // statement's Param1 is left unbound, so an error naming it comes first, then the same
    // no-records message that an empty company gives.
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
    // Dropped after the window has opened, so the member list loaded normally and only the company
    // statement fails. Its error comes first and the no-records message second.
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
    // The date is changed between presses. Every text placed on the first page must match in
    // content and order, so the date feeds nothing that is printed.
    window.get<QDateEdit>("PrintDate")->setDate(QDate(2020, 1, 1));
    window.print();
    QCOMPARE(window.previews->presented.size(), size_t(2));
    // Takes the texts of the first page only, in the order they were placed.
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
    // Dropped before the window opens, so loading the member list fails during construction.
    open.reg.exec(QStringLiteral("drop table KivMaster"));
    Window window;
    window.open();
    // That failure gives exactly one error dialog, naming the table in any letter case. It leaves
    // the list empty and both radio groups with nothing checked, which is index -1.
    QCOMPARE(window.dialogs->shown.size(), 1);
    QCOMPARE(window.dialogs->shown[0].kind, QStringLiteral("error"));
    QVERIFY2(
        window.dialogs->shown[0].text.contains(QStringLiteral("kivmaster"), Qt::CaseInsensitive),
        qPrintable(window.dialogs->shown[0].text));
    QCOMPARE(window.get<QListWidget>("LBMembers")->count(), 0);
    QCOMPARE(window.get<RadioGroup>("MainPrintOptions")->itemIndex(), -1);
    QCOMPARE(window.get<RadioGroup>("CompanyOptions")->itemIndex(), -1);
    // With no option checked Print prepares nothing and raises no further dialog, so the count
    // stays at one.
    window.print();
    QVERIFY(window.previews->presented.empty());
    QCOMPARE(window.dialogs->shown.size(), 1);
}

void PrintReportsTest::openedModallyAndHeldWhileOpen()
{
    OpenRegister open;
    // Installed directly because the window here is made by showPrintReportsWindow, not by Window.
    ScriptedDialogs::install();
    RecordingPresenter* previews = RecordingPresenter::install();
    bool seen = false;
    // The timer fires inside the modal loop that showPrintReportsWindow starts, while the global
    // frmPrintReports points at the open window. It presses Print with the default first option,
    // then Close, which ends that loop. seen is captured by reference and written before the call
    // returns.
    QTimer::singleShot(0, [&] {
        seen = frmPrintReports && QApplication::activeModalWidget() == frmPrintReports;
        // If the global was never set, nothing is clicked and seen stays false.
        if (!frmPrintReports)
            return;
        QTest::mouseClick(frmPrintReports->findChild<QPushButton*>(QStringLiteral("BtnPrint")),
                          Qt::LeftButton);
        QTest::mouseClick(frmPrintReports->findChild<QPushButton*>(QStringLiteral("BtnClose")),
                          Qt::LeftButton);
    });
    showPrintReportsWindow(nullptr);
    QVERIFY(seen);
    // After Close the global is reset to null, and the single Print press recorded exactly one
    // printout.
    QCOMPARE(frmPrintReports, nullptr);
    QCOMPARE(previews->presented.size(), size_t(1));
}

void PrintReportsTest::labelsPrintAsChosen_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("whom");
    QTest::addColumn<int>("company");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QPointF>("firstName");
    QTest::addColumn<QStringList>("names");
    // Whom 0 gives all three members sorted by last name. Whom 2 with company 3, Salvage, gives
    // Sage and Salt. Whom 1 gives only Hook, the one member set to Cards = 1 below. In the two
    // rows that start later, the expected point adds the same 3 and 2 to its base coordinates.
    QTest::newRow("as before") << "kivaro-30"
                               << "1" << 0 << 0 << QSizeF(210, 280) << QPointF(12, 16)
                               << QStringList{"Hal Hook", "Sue Sage", "Sam Salt"};
    QTest::newRow("A4 21-up from the fifth, one company")
        << "a4-21"
        << "5" << 2 << 3 << QSizeF(210, 297) << QPointF(7.2 + 3, 15.15 + 4 * 38.1 + 2)
        << QStringList{"Sue Sage", "Sam Salt"};
    QTest::newRow("US Letter from the eleventh, card-marked")
        << "letter-30"
        << "11" << 1 << 0 << QSizeF(215.9, 279.4) << QPointF(74.6125 + 3, 12.7 + 2)
        << QStringList{"Hal Hook"};
}

// The stock, the first label and whom to print, as asked for; the stock is remembered.
void PrintReportsTest::labelsPrintAsChosen()
{
    QFETCH(QString, stock);
    QFETCH(QString, start);
    QFETCH(int, whom);
    QFETCH(int, company);
    QFETCH(QSizeF, paper);
    QFETCH(QPointF, firstName);
    QFETCH(QStringList, names);
    OpenRegister open;
    open.reg.writeSettings();
    addCompanyMembers(open.reg);
    // Marks only Hook as card-marked; the card-marked row relies on this single member.
    open.reg.exec(QStringLiteral("update KivMaster set Cards = 1 where LastName = 'Hook'"));
    Window window;
    window.open();
    window.choose("MainPrintOptions", 6);
    // The answer waits on the timer and is given once Print opens the label options dialog.
    answerLabelOptions(LabelAnswer{stock, start, whom, company});
    window.print();
    QCOMPARE(window.presentedNames(), QStringList{QStringLiteral("frxRptLabels")});
    const report::PreparedReport& labels = window.previews->presented[0];
    QCOMPARE(labels.paper, paper);
    QCOMPARE(pagetext::textsOf(labels, QStringLiteral("Memo1")), names);
    // The first Memo1 text on the first page gives the first label's corner. Both coordinates are
    // compared within 1e-9 because they are sums of fractional values.
    const QPointF printedAt =
        pagetext::named(labels.pages.at(0), QStringLiteral("Memo1")).at(0).box.topLeft();
    QVERIFY(std::abs(printedAt.x() - firstName.x()) < 1e-9 &&
            std::abs(printedAt.y() - firstName.y()) < 1e-9);
    QVERIFY(window.dialogs->shown.isEmpty());
    // The chosen stock is stored among the user's choices once the dialog accepts it.
    QCOMPARE(rememberedStockChoice(), stock);
}

void PrintReportsTest::labelsForNobodySayWhy()
{
    OpenRegister open;
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    window.choose("MainPrintOptions", 6);
    // Whom 2 with company 5, Bay, finds no one. The second press asks for card-marked members, and
    // none is marked in this register. Each press raises its own message, and the window stays
    // open.
    answerLabelOptions(LabelAnswer{QStringLiteral("kivaro-30"), QStringLiteral("1"), 2, 5});
    window.print();
    answerLabelOptions(LabelAnswer{QStringLiteral("kivaro-30"), QStringLiteral("1"), 1, 0});
    window.print();
    QCOMPARE(window.dialogs->textsOf(QStringLiteral("inform")),
             (QStringList{"Kivaro Error: NO COMPANY RECORDS FOUND",
                          "Kivaro Error: NO CARD-MARKED MEMBERS FOUND"}));
    QVERIFY(window.previews->presented.empty());
    QVERIFY(window.form->isVisible());
}

void PrintReportsTest::cancelledLabelOptionsPrintNothing()
{
    OpenRegister open;
    open.reg.writeSettings();
    addCompanyMembers(open.reg);
    Window window;
    window.open();
    window.choose("MainPrintOptions", 6);
    // No answer presses Cancel: nothing is printed, no message is shown and no stock is stored.
    answerLabelOptions(std::nullopt);
    window.print();
    QVERIFY(window.previews->presented.empty());
    QVERIFY(window.dialogs->shown.isEmpty());
    QCOMPARE(rememberedStockChoice(), QString());
}

void PrintReportsTest::labelOptionsOfferTheRememberedStock_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("offered");
    // An invalid QVariant leaves the choice unwritten. A stored identifier that the dialog does
    // not offer falls back to kivaro-30 without a message.
    QTest::newRow("never chosen") << QVariant() << "kivaro-30";
    QTest::newRow("A4 14-up") << QVariant(QStringLiteral("a4-14")) << "a4-14";
    QTest::newRow("unknown") << QVariant(QStringLiteral("avery-9999")) << "kivaro-30";
}

// A remembered stock that no longer exists gives the default without a word.
void PrintReportsTest::labelOptionsOfferTheRememberedStock()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, offered);
    TestRegister reg;
    reg.writeSettings();
    if (stored.isValid())
        QVERIFY(SetUserChoice(TDM::KeyPath, QStringLiteral("LabelStock"), stored));
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    TfrmLabelOptions ask;
    ask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ask));
    QCOMPARE(childOf<QComboBox>(ask, "CBStock")->currentData().toString(), offered);
    // The five stocks used across these tests are kivaro-30, letter-30, a4-14, a4-21 and a4-24;
    // each passes findData in fillIn, so they are all the dialog offers. The dialog starts at
    // label 1 and every member.
    QCOMPARE(childOf<QComboBox>(ask, "CBStock")->count(), 5);
    QCOMPARE(childOf<QLineEdit>(ask, "sEdtStart")->text(), QStringLiteral("1"));
    QCOMPARE(childOf<RadioGroup>(ask, "RGWhom")->items(),
             (QStringList{"Every Member", "Card-Marked Members", "One Company"}));
    QCOMPARE(childOf<RadioGroup>(ask, "RGWhom")->itemIndex(), 0);
    QVERIFY(dialogs->shown.isEmpty());
}

void PrintReportsTest::labelOptionsRefuseAFirstLabelOffTheSheet_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("refusal");
    const QString of30 = QStringLiteral("The first label to use must be a number from 1 to 30.");
    // The range runs from 1 to the stock's label count, so each sheet's last label is accepted and
    // one more refused. Zero, a negative, trailing letters and an empty field are refused. Blanks
    // around a number are trimmed, so " 24 " is read as 24.
    QTest::newRow("the last of 30") << "kivaro-30"
                                    << "30"
                                    << "";
    QTest::newRow("past 30") << "kivaro-30"
                             << "31" << of30;
    QTest::newRow("nought") << "letter-30"
                            << "0" << of30;
    QTest::newRow("negative") << "letter-30"
                              << "-3" << of30;
    QTest::newRow("the last of 14") << "a4-14"
                                    << "14"
                                    << "";
    QTest::newRow("past 14") << "a4-14"
                             << "15"
                             << "The first label to use must be a number from 1 to 14.";
    QTest::newRow("past 21") << "a4-21"
                             << "22"
                             << "The first label to use must be a number from 1 to 21.";
    QTest::newRow("not a number") << "a4-24"
                                  << "5th"
                                  << "The first label to use must be a number from 1 to 24.";
    QTest::newRow("empty") << "a4-24"
                           << ""
                           << "The first label to use must be a number from 1 to 24.";
    QTest::newRow("blanks around") << "a4-24"
                                   << " 24 "
                                   << "";
}

void PrintReportsTest::labelOptionsRefuseAFirstLabelOffTheSheet()
{
    QFETCH(QString, stock);
    QFETCH(QString, start);
    QFETCH(QString, refusal);
    TestRegister reg;
    reg.writeSettings();
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    TfrmLabelOptions ask;
    ask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ask));
    // whom and company default to 0, so only the stock and the first label vary.
    fillIn(ask, LabelAnswer{stock, start});
    QTest::mouseClick(childOf<QPushButton>(ask, "BtnPrint"), Qt::LeftButton);
    // An empty refusal means acceptance: the dialog hides, shows no message, reports the trimmed
    // number as firstLabel and remembers the stock. Otherwise it stays open with result still
    // Rejected, shows exactly the refusal and stores no stock.
    if (refusal.isEmpty()) {
        QCOMPARE(ask.result(), int(QDialog::Accepted));
        QVERIFY(!ask.isVisible());
        QVERIFY(dialogs->shown.isEmpty());
        QCOMPARE(ask.options().firstLabel, start.trimmed().toInt());
        QCOMPARE(rememberedStockChoice(), stock);
    } else {
        QCOMPARE(ask.result(), int(QDialog::Rejected));
        QVERIFY(ask.isVisible());
        QCOMPARE(dialogs->textsOf(QStringLiteral("inform")), QStringList{refusal});
        QCOMPARE(rememberedStockChoice(), QString());
    }
}

void PrintReportsTest::companyIsChosenOnlyForOneCompany()
{
    // Built with no test register or scripted dialogs, so the company codes and their enabling
    // come from the dialog alone.
    TfrmLabelOptions ask;
    ask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ask));
    auto* company = childOf<QComboBox>(ask, "CBCompany");
    QStringList codes;
    for (int i = 0; i < company->count(); ++i)
        codes << company->itemText(i);
    QCOMPARE(codes, (QStringList{"Engine", "Hooks", "Hose", "Salvage", "Rescue", "Bay"}));
    // CBCompany stays disabled until One Company (index 2) is clicked, then is disabled again when
    // another choice is clicked. options() follows the current choice, so index 4 gives Rescue.
    QVERIFY(!company->isEnabled());
    clickItem(childOf<RadioGroup>(ask, "RGWhom"), 2);
    QVERIFY(company->isEnabled());
    company->setCurrentIndex(4);
    QCOMPARE(ask.options().whom, LabelOptions::Whom::Company);
    QCOMPARE(ask.options().company, QStringLiteral("Rescue"));
    clickItem(childOf<RadioGroup>(ask, "RGWhom"), 1);
    QVERIFY(!company->isEnabled());
    QCOMPARE(ask.options().whom, LabelOptions::Whom::CardMarked);
}

void PrintReportsTest::pdfNamedAfterThePrintoutAndTheDay_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("title");
    // Every option that prepares a printout, company and labels included. Status, 4, is absent
    // because it prints nothing.
    QTest::newRow("by first name") << 0 << "Member List by First Name";
    QTest::newRow("by last name") << 1 << "Member List by Last Name";
    QTest::newRow("non-members") << 2 << "Non-Member List";
    QTest::newRow("company") << 3 << "Membership by Company";
    QTest::newRow("deleted members") << 5 << "Deleted Member List";
    QTest::newRow("labels") << 6 << "Mailing Labels";
    QTest::newRow("dues 2019-2025") << 7 << "Blank Dues List 2019-2025";
    QTest::newRow("dues 2026-2032") << 8 << "Blank Dues List 2026-2032";
}

// The preview's "Save as PDF" proposes the printout's title and the day, by the program's clock,
// in the register's reports folder.
void PrintReportsTest::pdfNamedAfterThePrintoutAndTheDay()
{
    QFETCH(int, item);
    QFETCH(QString, title);
    QTemporaryDir reports;
    OpenRegister open(reports.path());
    // One Engine member lets the company option, whose default company index 0 is Engine, and the
    // every-member labels both find a record.
    open.reg.addMember(QStringLiteral("Smith"), QStringLiteral("John"),
                       {{QStringLiteral("Company"), QStringLiteral("Engine")}});
    Window window;
    window.open();
    window.choose("MainPrintOptions", item);
    // Only the labels option asks for options, so an answer is queued just for it.
    if (item == 6)
        answerLabelOptions(LabelAnswer{QStringLiteral("kivaro-30"), QStringLiteral("1"), 0, 0});
    window.print();
    QCOMPARE(window.previews->presented.size(), size_t(1));
    // documentName joins the title and the day. The presenter's first PDF chooser is called as the
    // preview would call it. With no saved file queued in the scripted dialogs it returns empty,
    // while the proposed path is recorded under chooseSaveFile.
    const QString name = report::documentName(window.previews->presented[0]);
    QCOMPARE(name, title + QStringLiteral(" 2025-12-14"));
    QVERIFY(window.previews->pdfChoosers[0](window.form.get(), name + QStringLiteral(".pdf"))
                .isEmpty());
    QCOMPARE(window.dialogs->textsOf(QStringLiteral("chooseSaveFile")),
             QStringList{QDir(reports.path()).filePath(name + QStringLiteral(".pdf"))});
}

void PrintReportsTest::pdfProposedInTheReportsFolder_data()
{
    QTest::addColumn<QString>("folder"); // under a scratch folder; empty for none
    QTest::addColumn<bool>("proposed");
    // The scratch folder always holds Reports. Gone is never created, and an empty folder hands an
    // empty path to OpenRegister.
    QTest::newRow("the Reports folder") << "Reports" << true;
    QTest::newRow("an empty or missing Reports setting") << "" << false;
    QTest::newRow("a Reports folder no longer there") << "Gone" << false;
}

// Without a folder chosen before, the register's Reports folder is proposed; the user's home
// folder when the setting is empty or missing or names no folder.
void PrintReportsTest::pdfProposedInTheReportsFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, proposed);
    QTemporaryDir scratch;
    QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("Reports")));
    const QString reports = folder.isEmpty() ? QString() : QDir(scratch.path()).filePath(folder);
    OpenRegister open(reports);
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    // A cancelled choice returns empty and must store no PdfFolder, so the proposal comes only
    // from the register's setting.
    QVERIFY(choosePdfPath(nullptr, QStringLiteral("List 2025-12-14.pdf")).isEmpty());
    // The proposal is the Reports folder when it exists, otherwise the home folder, with the
    // suggested file name joined on.
    const QString expected = proposed ? reports : QDir::homePath();
    QCOMPARE(dialogs->textsOf(QStringLiteral("chooseSaveFile")),
             QStringList{QDir(expected).filePath(QStringLiteral("List 2025-12-14.pdf"))});
    QVERIFY(!GetUserChoice(TDM::KeyPath, QStringLiteral("PdfFolder")).isValid());
}

// The folder of the PDF last saved is proposed next time, kept among the user's choices and never
// in the settings; once it is gone, the Reports folder is proposed again.
void PrintReportsTest::pdfFolderChosenIsProposedNextTime()
{
    QTemporaryDir reports;
    QTemporaryDir elsewhere;
    OpenRegister open(reports.path());
    open.reg.writeSettings();
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    // Queuing this path makes the first chooser call return it, as if the user saved there. Later
    // calls find nothing queued and return empty.
    const QString mine = QDir(elsewhere.path()).filePath(QStringLiteral("Mine.pdf"));
    dialogs->savedFiles << mine;
    // A: nothing is remembered yet, so Reports is proposed. B: the folder of Mine.pdf is proposed.
    // C: that folder has been removed, so Reports is proposed again.
    QCOMPARE(choosePdfPath(nullptr, QStringLiteral("A 2025-12-14.pdf")), mine);
    QVERIFY(choosePdfPath(nullptr, QStringLiteral("B 2025-12-14.pdf")).isEmpty());
    QDir(elsewhere.path()).removeRecursively();
    QVERIFY(choosePdfPath(nullptr, QStringLiteral("C 2025-12-14.pdf")).isEmpty());
    QCOMPARE(dialogs->textsOf(QStringLiteral("chooseSaveFile")),
             (QStringList{QDir(reports.path()).filePath(QStringLiteral("A 2025-12-14.pdf")),
                          QDir(elsewhere.path()).filePath(QStringLiteral("B 2025-12-14.pdf")),
                          QDir(reports.path()).filePath(QStringLiteral("C 2025-12-14.pdf"))}));
    // The remembered folder lives in the user choices file under PdfFolder, and no key in the
    // register's settings file mentions it.
    QCOMPARE(QSettings(userChoicesFile(TDM::KeyPath), QSettings::IniFormat)
                 .value(QStringLiteral("PdfFolder"))
                 .toString(),
             elsewhere.path());
    const QStringList settings =
        QSettings(TestRegister::settingsFile(), QSettings::IniFormat).allKeys();
    QVERIFY2(!settings.join(QLatin1Char(' ')).contains(QStringLiteral("PdfFolder")),
             qPrintable(settings.join(QLatin1Char(' '))));
}

QTEST_MAIN(PrintReportsTest)
#include "tst_printreports.moc"

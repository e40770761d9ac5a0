/*
 * Checks the letter-texts window. Editor builds a fresh register, data module and window with the
 * clock fixed and every dialog answered from a script; tests choose a letter kind, type into the
 * body, press buttons and then check the body, the placeholder list, the dialogs shown and the
 * rows in LetterTemplates. A saved text is stored as a row and returns on reopening, an unknown
 * placeholder is refused, restoring the default asks first and removes the row, and leaving typed
 * changes asks Yes, No or Cancel.
 */
#include "Clock.h"
#include "LetterTemplates.h"
#include "ScriptedDialogs.h"
#include "TestRegister.h"
#include "uDataModule.h"
#include "uLetterTemplates.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Letters::Kind;

Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {
// The letter texts' window over a fresh register, its dialogs answered from a script.
struct Editor
{
    TestRegister reg;
    TDM dm;
    // Records every dialog shown and answers from answers and threeWayAnswers, which tests set
    // before the click that raises one.
    ScriptedDialogs* dialogs = ScriptedDialogs::install();
    std::unique_ptr<TfrmLetterTemplates> window;

    Editor()
    {
        // The clock is fixed before the data module and window are built; the destructor releases
        // it only after the window is gone.
        Clock::setFixed(QDateTime(QDate(2025, 12, 14), QTime(9, 5)));
        dm.OnCreate(reg.settingsReader());
        reopen();
    }
    ~Editor()
    {
        window.reset();
        Clock::release();
    }

    void reopen()
    {
        // make_unique builds the new window over the same dm before assignment destroys the old
        // one, so what is shown comes from the register, not from anything typed.
        window = std::make_unique<TfrmLetterTemplates>(dm);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T> T* get(const char* name) const
    {
        T* widget = window->findChild<T*>(QLatin1String(name));
        // A missing widget ends the run through qFatal instead of handing null to the caller.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QPlainTextEdit* body() const { return get<QPlainTextEdit>("memBody"); }
    QComboBox* kinds() const { return get<QComboBox>("cbKind"); }
    void click(const char* name) const
    {
        QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton);
    }
    // Types the text at the end of the letter's text.
    void type(const QString& text) const
    {
        // Lines are split on \n with Return pressed between them; "\nP.S. {Deadline}" gives an
        // empty first line, so Return is pressed once and then the rest is typed.
        body()->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(body(), Qt::Key_Return);
            QTest::keyClicks(body(), lines.at(i));
        }
    }
    // findData looks the kind up by its int value; changing the index counts as choosing another
    // letter, which leavingTypedChangesAsks relies on.
    void choose(Kind kind) const { kinds()->setCurrentIndex(kinds()->findData(int(kind))); }
    QStringList placeholders() const
    {
        QStringList shown;
        const auto* list = get<QListWidget>("lbPlaceholders");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        return shown;
    }
    // 0 when no letter text is stored, as before any save or after restoring a default.
    int storedTexts() const
    {
        return reg.scalar(QStringLiteral("select count(*) from LetterTemplates")).toInt();
    }
};
} // namespace

class LetterTemplatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheTextAndItsPlaceholders();
    void doubleClickInsertsAPlaceholder();
    void unknownPlaceholderIsRefusedAndTheTextKept();
    void saveKeepsTheText();
    void restoreDefaultAsksFirst();
    void leavingTypedChangesAsks_data();
    void leavingTypedChangesAsks();
};

void LetterTemplatesTest::showsTheTextAndItsPlaceholders()
{
    Editor editor;
    // A fresh window opens on the condolence letter with its default body, and the kinds box lists
    // every kind.
    QCOMPARE(editor.window->shownKind(), Kind::Condolence);
    QCOMPARE(editor.body()->toPlainText(), Letters::defaultBody(Kind::Condolence));
    QCOMPARE(editor.kinds()->count(), int(Letters::allKinds().size()));
    editor.choose(Kind::Award);
    QCOMPARE(editor.body()->toPlainText(), Letters::defaultBody(Kind::Award));
    // Each placeholder of the kind is shown in braces in the kind's order; Award has
    // {AmountInWords} but not {Reason}.
    QStringList expected;
    for (const QString& name : Letters::placeholdersOf(Kind::Award))
        expected << QLatin1Char('{') + name + QLatin1Char('}');
    QCOMPARE(editor.placeholders(), expected);
    QVERIFY(editor.placeholders().contains(QStringLiteral("{AmountInWords}")));
    QVERIFY(!editor.placeholders().contains(QStringLiteral("{Reason}")));
    QVERIFY(editor.dialogs->shown.isEmpty());
}

void LetterTemplatesTest::doubleClickInsertsAPlaceholder()
{
    Editor editor;
    editor.body()->setPlainText(QStringLiteral("Dear ,"));
    QTextCursor cursor = editor.body()->textCursor();
    // Position 5 falls just after "Dear " and before the comma, where the placeholder has to go.
    cursor.setPosition(5);
    editor.body()->setTextCursor(cursor);
    auto* list = editor.get<QListWidget>("lbPlaceholders");
    const QList<QListWidgetItem*> found =
        list->findItems(QStringLiteral("{BeneficiaryName}"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->scrollToItem(found.front());
    const QPoint place = list->visualItemRect(found.front()).center();
    // A single click first makes the item current; the double click then inserts it at the body's
    // cursor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
    QCOMPARE(editor.body()->toPlainText(), QStringLiteral("Dear {BeneficiaryName},"));
}

void LetterTemplatesTest::unknownPlaceholderIsRefusedAndTheTextKept()
{
    Editor editor;
    // Save must refuse {Treasurer} with one inform dialog naming it.
    editor.type(QStringLiteral("\nWith thanks, {Treasurer}."));
    const QString typed = editor.body()->toPlainText();
    editor.click("BtnSave");
    QCOMPARE(editor.dialogs->textsOf(QStringLiteral("inform")).size(), 1);
    QVERIFY2(editor.dialogs->textsOf(QStringLiteral("inform"))
                 .front()
                 .contains(QStringLiteral("{Treasurer}")),
             qPrintable(editor.dialogs->texts().join('\n')));
    // The typed text stays, is still counted as changed, and nothing is stored, so the default
    // body still applies.
    QCOMPARE(editor.body()->toPlainText(), typed);
    QVERIFY(editor.window->hasTypedChanges());
    QCOMPARE(editor.storedTexts(), 0);
    QCOMPARE(Letters::bodyOf(editor.dm, Kind::Condolence), Letters::defaultBody(Kind::Condolence));
}

void LetterTemplatesTest::saveKeepsTheText()
{
    Editor editor;
    editor.choose(Kind::Denial);
    editor.body()->clear();
    editor.type(QStringLiteral("Dear {BeneficiaryName}, the board decided: {Reason}"));
    editor.click("BtnSave");
    QVERIFY2(editor.dialogs->shown.isEmpty(), qPrintable(editor.dialogs->texts().join('\n')));
    QVERIFY(!editor.window->hasTypedChanges());
    QCOMPARE(Letters::bodyOf(editor.dm, Kind::Denial),
             QStringLiteral("Dear {BeneficiaryName}, the board decided: {Reason}"));
    // A new window over the same register must show the saved text from storage.
    editor.reopen();
    editor.choose(Kind::Denial);
    QCOMPARE(editor.body()->toPlainText(),
             QStringLiteral("Dear {BeneficiaryName}, the board decided: {Reason}"));
}

void LetterTemplatesTest::restoreDefaultAsksFirst()
{
    Editor editor;
    // Saved straight into the register and then reopened, so the test starts from a stored text.
    Letters::saveBody(editor.dm, Kind::Condolence, QStringLiteral("Dear {BeneficiaryName}."));
    editor.reopen();
    QCOMPARE(editor.body()->toPlainText(), QStringLiteral("Dear {BeneficiaryName}."));
    // The first confirm is declined and the row and text stay; the second is accepted, the row
    // goes and the default returns.
    editor.dialogs->answers = {false};
    editor.click("BtnRestore");
    QCOMPARE(editor.dialogs->textsOf(QStringLiteral("confirm")),
             QStringList{QStringLiteral("Put the default text of the condolence letter back? The "
                                        "text kept now, and anything typed, is replaced.")});
    QCOMPARE(editor.storedTexts(), 1);
    QCOMPARE(editor.body()->toPlainText(), QStringLiteral("Dear {BeneficiaryName}."));
    editor.dialogs->answers = {true};
    editor.click("BtnRestore");
    QCOMPARE(editor.storedTexts(), 0);
    QCOMPARE(editor.body()->toPlainText(), Letters::defaultBody(Kind::Condolence));
    QVERIFY(!editor.window->hasTypedChanges());
}

void LetterTemplatesTest::leavingTypedChangesAsks_data()
{
    // byClosing picks BtnClose over choosing another kind, left says whether the condolence letter
    // is left, and stored is the row count expected afterwards.
    QTest::addColumn<bool>("byClosing");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("stored");
    QTest::newRow("another letter, Cancel stays") << false << Dialogs::Answer::Cancel << false << 0;
    QTest::newRow("another letter, No lets go") << false << Dialogs::Answer::No << true << 0;
    QTest::newRow("another letter, Yes saves") << false << Dialogs::Answer::Yes << true << 1;
    QTest::newRow("closing, Cancel stays") << true << Dialogs::Answer::Cancel << false << 0;
    QTest::newRow("closing, No lets go") << true << Dialogs::Answer::No << true << 0;
    QTest::newRow("closing, Yes saves") << true << Dialogs::Answer::Yes << true << 1;
}

void LetterTemplatesTest::leavingTypedChangesAsks()
{
    QFETCH(bool, byClosing);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(bool, left);
    QFETCH(int, stored);
    Editor editor;
    editor.type(QStringLiteral("\nP.S. {Deadline}"));
    const QString typed = editor.body()->toPlainText();
    editor.dialogs->threeWayAnswers = {answer};
    if (byClosing)
        editor.click("BtnClose");
    else
        editor.choose(Kind::Notice);
    // Each way of leaving raises exactly one Yes, No or Cancel question, naming the condolence
    // letter being left.
    QCOMPARE(editor.dialogs->textsOf(QStringLiteral("yesNoCancel")),
             QStringList{QStringLiteral("Save the changes to the condolence letter?")});
    QCOMPARE(editor.storedTexts(), stored);
    if (stored)
        QCOMPARE(Letters::bodyOf(editor.dm, Kind::Condolence), typed);
    // On closing, the body keeps the typed text in all three cases; the window stays visible only
    // when Cancel kept it open.
    if (byClosing) {
        QCOMPARE(editor.window->isVisible(), !left);
        QCOMPARE(editor.body()->toPlainText(), typed);
        return;
    }
    // On Cancel the window stays on the condolence letter, and the kinds box must be set back to
    // match it.
    QCOMPARE(editor.window->shownKind(), left ? Kind::Notice : Kind::Condolence);
    QCOMPARE(editor.kinds()->currentData().toInt(), int(editor.window->shownKind()));
    QCOMPARE(editor.body()->toPlainText(), left ? Letters::defaultBody(Kind::Notice) : typed);
}

QTEST_MAIN(LetterTemplatesTest)
#include "tst_lettertemplates.moc"

/*
 * Checks the guide window: F1 in the main window or in a side window opens a single guide at that
 * window's section, and the guide still takes keys over a modal window. Its button sits clear of
 * other widgets, it lets the program end and goes with GuideKey, and its pictures and internal
 * links resolve. guidesShown and textOf find visible TfrmGuide top-level windows and their text
 * browser; headingLeads decides whether a section's heading is at the top of the view.
 * GuideFixture adds a GuideKey to the main-form fixture and closes the guide when destroyed, so
 * the next test starts with none on view.
 */
#include "GuideKey.h"
#include "MainFormFixture.h"
#include "uDeletedMembers.h"
#include "uGuide.h"
#include "uNonMembers.h"
#include "uPrintReports.h"

#include <algorithm>
#include <functional>
#include <QImage>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {
using WindowMaker = std::function<QWidget*(QWidget* mainWindow)>;

QList<TfrmGuide*> guidesShown()
{
    QList<TfrmGuide*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* guide = qobject_cast<TfrmGuide*>(window); guide && guide->isVisible())
            shown << guide;
    return shown;
}

QTextBrowser* textOf(const TfrmGuide& guide)
{
    return guide.findChild<QTextBrowser*>(QStringLiteral("GuideText"));
}

// The section's heading leads the text on view, unless the text is scrolled to its end.
bool headingLeads(const TfrmGuide& guide, const QString& section)
{
    const QTextBrowser& text = *textOf(guide);
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 &&
            TfrmGuide::anchorOf(block.text()) == section) {
            const QRect heading = text.cursorRect(QTextCursor(block));
            const QRect view = text.viewport()->rect();
            const bool atEnd =
                text.verticalScrollBar()->value() == text.verticalScrollBar()->maximum();
            // The heading must lie wholly inside the viewport and start in its top quarter, unless
            // the scroll bar is at its maximum and the heading cannot rise further; with a
            // 400-pixel view, its top must be under 100. A section with no heading block gives
            // false.
            return view.contains(heading) && (heading.top() < view.height() / 4 || atEnd);
        }
    return false;
}

// The one guide on view shows the section.
void verifyGuideAt(const QString& section)
{
    // QTRY waits because the guide may appear only after events are processed; exactly one guide
    // must be on view, so a second F1 reuses the open guide.
    QTRY_COMPARE(guidesShown().size(), 1);
    QVERIFY2(headingLeads(*guidesShown().first(), section), qPrintable(section));
}

// closeGuide runs in the destructor body, before key and the MainFormFixture base are destroyed.
struct GuideFixture : MainFormFixture
{
    GuideKey key{*qApp};
    ~GuideFixture() { closeGuide(); }
};
} // namespace

// Registers the std::function type with the meta-type system so each data row can hold one.
Q_DECLARE_METATYPE(WindowMaker)

class GuideTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void f1InTheMainWindowOpensItsSection();
    void f1InASideWindowOpensThatWindowsSection_data();
    void f1InASideWindowOpensThatWindowsSection();
    void guideOpenedOverAModalWindowTakesInput();
    void questionMarkButtonOpensTheGuideInFreeSpace();
    void guideKeepsNoProgramOpenAndGoesWithTheKey();
    void everyPictureIsInTheProgramAndLoads();
    void everyWindowsSectionAndEveryLinkLeadsToAHeading();
    void aLinkInTheGuideLeadsToItsSection();
};

void GuideTest::f1InTheMainWindowOpensItsSection()
{
    GuideFixture f;
    f.open();
    QTest::keyClick(f.list(), Qt::Key_F1);
    verifyGuideAt(QStringLiteral("the-main-window"));
}

void GuideTest::f1InASideWindowOpensThatWindowsSection_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<QString>("section");
    QTest::newRow("non-members") << WindowMaker([](QWidget* main) -> QWidget* {
        return new TfrmNonMembers(main);
    }) << QStringLiteral("non-members");
    QTest::newRow("deleted members")
        << WindowMaker([](QWidget* main) -> QWidget* { return new TfrmDeletions(main); })
        << QStringLiteral("bring-a-removed-member-back");
    QTest::newRow("report selection")
        << WindowMaker([](QWidget* main) -> QWidget* { return new TfrmPrintReports(main); })
        << QStringLiteral("printouts");
    // A window without a section of its own shows that of the window it was opened from.
    QTest::newRow("opened from non-members") << WindowMaker([](QWidget* main) -> QWidget* {
        // A plain QDialog whose parent is a TfrmNonMembers window, so F1 must reach the parent's
        // section.
        return new QDialog(new TfrmNonMembers(main));
    }) << QStringLiteral("non-members");
}

void GuideTest::f1InASideWindowOpensThatWindowsSection()
{
    QFETCH(WindowMaker, make);
    QFETCH(QString, section);
    GuideFixture f;
    f.open();
    // The side window is parented to the main window and waited on until active, so F1 goes to it
    // and not to the list.
    QWidget* side = make(f.window.get());
    side->show();
    QVERIFY(QTest::qWaitForWindowActive(side));
    QTest::keyClick(side, Qt::Key_F1);
    verifyGuideAt(section);
    // The same guide moves to the main window's section.
    QTest::keyClick(f.list(), Qt::Key_F1);
    verifyGuideAt(QStringLiteral("the-main-window"));
}

// Side windows are modal: a guide blocked by one could be seen but not scrolled.
void GuideTest::guideOpenedOverAModalWindowTakesInput()
{
    GuideFixture f;
    f.open();
    bool atSection = false;
    int before = 0;
    int after = 0;
    // The click opens the non-members window and does not return while it runs its own loop; this
    // zero timer fires inside that loop. The scope guard closes the modal on every way out of the
    // lambda, which lets the click return. Results go into locals checked afterwards, since a
    // failed QCOMPARE here returns only from the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        const auto close = qScopeGuard([modal] { modal->close(); });
        QTRY_COMPARE(QApplication::activeWindow(), modal);
        QTest::keyClick(modal, Qt::Key_F1);
        QCOMPARE(guidesShown().size(), 1);
        const TfrmGuide& guide = *guidesShown().first();
        atSection = headingLeads(guide, QStringLiteral("non-members"));
        before = textOf(guide)->verticalScrollBar()->value();
        QTest::keyClick(guide.windowHandle(), Qt::Key_End);
        after = textOf(guide)->verticalScrollBar()->value();
    });
    f.click("BtnNonMembers");
    QVERIFY(atSection);
    // A larger scroll value shows End reached the guide's text while the modal window was open.
    QVERIFY2(after > before, qPrintable(QStringLiteral("%1 to %2").arg(before).arg(after)));
}

void GuideTest::questionMarkButtonOpensTheGuideInFreeSpace()
{
    GuideFixture f;
    f.open();
    auto* button = f.get<QToolButton>("BtnGuide");
    QTest::mouseClick(button, Qt::LeftButton);
    verifyGuideAt(QStringLiteral("the-main-window"));
    // Every direct child of centralwidget other than the button must lie clear of the button's
    // rectangle.
    for (QWidget* other :
         f.get("centralwidget")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != button)
            QVERIFY2(!other->geometry().intersects(button->geometry()),
                     qPrintable(other->objectName()));
}

void GuideTest::guideKeepsNoProgramOpenAndGoesWithTheKey()
{
    {
        // Built without the fixture, with a plain widget as the only other window, so the loop can
        // end only if the guide does not keep it alive.
        const GuideKey key(*qApp);
        QWidget mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        showGuide(QStringLiteral("history"));
        QCOMPARE(guidesShown().size(), 1);
        // Closing the last other window ends the loop, as closing the main window ends the
        // program; a guide that kept it running would leave it to the fallback.
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        fallback.start(5000);
        QTimer::singleShot(0, &mainWindow, &QWidget::close);
        // exec returns 0 when the loop ends on the closed window; the fallback's exit(1) after
        // five seconds gives 1 instead.
        QCOMPARE(QCoreApplication::exec(), 0);
    }
    // Past the block the GuideKey is destroyed, and no TfrmGuide may remain among the top-level
    // widgets.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget* window) { return qobject_cast<TfrmGuide*>(window); }));
}

void GuideTest::everyPictureIsInTheProgramAndLoads()
{
    const TfrmGuide guide;
    const QStringList files = guide.pictureFiles();
    // At least ten picture files are expected, and each must decode into a non-null QImage.
    QVERIFY(files.size() >= 10);
    for (const QString& file : files)
        QVERIFY2(!QImage(file).isNull(), qPrintable(file));
}

void GuideTest::everyWindowsSectionAndEveryLinkLeadsToAHeading()
{
    const TfrmGuide guide;
    const QStringList sections = guide.sections();
    // The section named for each window in guideWindowSections must be one of the guide's
    // headings.
    for (const GuideWindowSection& entry : guideWindowSections())
        QVERIFY2(sections.contains(QLatin1String(entry.section)), entry.section);
    const QTextDocument& document = *textOf(guide)->document();
    int links = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QString link = piece.fragment().charFormat().anchorHref();
            // Only hrefs starting with # point inside the guide; each must name a section once its
            // # is cut off.
            if (!link.startsWith(QLatin1Char('#')))
                continue;
            ++links;
            QVERIFY2(sections.contains(link.mid(1)), qPrintable(link));
        }
    // At least one internal link must have been checked, so the test cannot pass on a text without
    // any.
    QVERIFY(links > 0);
}

void GuideTest::aLinkInTheGuideLeadsToItsSection()
{
    // An empty section opens the guide at its top, scroll value 0; the scope guard closes it
    // however the test ends.
    showGuide({});
    const auto close = qScopeGuard([] { closeGuide(); });
    QCOMPARE(guidesShown().size(), 1);
    QTextBrowser& text = *textOf(*guidesShown().first());
    QCOMPARE(text.verticalScrollBar()->value(), 0);
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next())
        for (auto piece = block.begin(); !piece.atEnd(); ++piece)
            if (piece.fragment().charFormat().anchorHref() == QStringLiteral("#history")) {
                QTextCursor link(text.document());
                // The cursor is placed one character into the link fragment, so the click lands on
                // the link itself and not on the boundary before it.
                link.setPosition(piece.fragment().position() + 1);
                QTest::mouseClick(text.viewport(), Qt::LeftButton, {},
                                  text.cursorRect(link).center());
                // QTRY waits for the scroll that follows the click.
                QTRY_VERIFY(headingLeads(*guidesShown().first(), QStringLiteral("history")));
                return;
            }
    QFAIL("the contents have no link to the history");
}

QTEST_MAIN(GuideTest)
#include "tst_guide.moc"

/*
 * Tests NameCollation against a case-insensitive QCollator for the same locale, which serves as
 * the reference. Fixed pairs and 20000 seeded random ASCII texts check that the ASCII rank
 * shortcut gives the collator's sign. Random mixed Unicode texts check the full compare in three
 * locales, and a Danish locale checks that the shortcut is declined where letters contract. Two
 * tests go through a register: ORDER BY and = on name columns follow the collation, and the
 * sqlite3 command-line tool can still open and check the file.
 */
#include "NameCollation.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {
// Reduces a comparison result of any size to -1, 0 or 1; for example, 7 gives 1 and -3 gives -1.
int signOf(int value)
{
    return (value > 0) - (value < 0);
}

// QCollator ignores case only when told to, so the reference treats 'SMITH' and 'smith' as equal.
QCollator referenceCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Runs sql on the given statement and collects one text column from every row, in result order; no
// rows give an empty list.
QStringList column(Statement& statement, const QString& sql, const char* name)
{
    statement.setSql(sql);
    statement.open();
    QStringList values;
    for (; !statement.eof(); statement.next())
        values << statement.field(QLatin1String(name)).asString();
    return values;
}
} // namespace

class NameCollationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asciiRanksGiveTheCollatorsOrder_data();
    void asciiRanksGiveTheCollatorsOrder();
    void asciiRanksAgreeOnRandomTexts();
    void mixedTextsFollowTheCollator_data();
    void mixedTextsFollowTheCollator();
    void accentsAndCase_data();
    void accentsAndCase();
    void localeThatContractsLettersUsesTheCollator();
    void registerOrdersAndComparesByName();
    void sqliteToolStillReadsTheRegister();
};

void NameCollationTest::asciiRanksGiveTheCollatorsOrder_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    // The pairs sit where character codes and collation order can differ: blanks and punctuation,
    // digit runs, case, empty strings, trailing blanks, and letter pairs such as ch or ll that
    // some languages treat as one letter.
    const std::pair<const char*, const char*> pairs[] = {{"Smith", "smith"},
                                                         {"Smith", "Smithson"},
                                                         {"smith", "SMITHSON"},
                                                         {"Baker", "alvarez"},
                                                         {"Zielinski", "abbott"},
                                                         {"O'Brien", "Obrien"},
                                                         {"O'Brien", "OBrien"},
                                                         {"Smith-Jones", "Smith"},
                                                         {"Smith-Jones", "Smith Jones"},
                                                         {"Van Dyke", "VanDyke"},
                                                         {"van dyke", "Van Dyke"},
                                                         {"Mc Donald", "McDonald"},
                                                         {"St. John", "St John"},
                                                         {"10", "9"},
                                                         {"A10", "A9"},
                                                         {"Engine 1", "engine 10"},
                                                         {"", "a"},
                                                         {"", ""},
                                                         {" ", ""},
                                                         {"a b", "ab"},
                                                         {"a_b", "a-b"},
                                                         {"a%b", "a'b"},
                                                         {"a\\b", "a/b"},
                                                         {"Z", "a"},
                                                         {"Ivan", "ivan"},
                                                         {"aa", "ab"},
                                                         {"ch", "ci"},
                                                         {"ch", "h"},
                                                         {"ll", "lz"},
                                                         {"Engine", "ENGINE "}};
    // Each row is named after both texts, so a failure shows the pair.
    for (const auto& [a, b] : pairs)
        QTest::addRow("%s | %s", a, b) << QByteArray(a) << QByteArray(b);
}

// The ranks may stand in for the collator only where they give its order exactly.
void NameCollationTest::asciiRanksGiveTheCollatorsOrder()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const NameCollation collation(english);
    // English has a rank table, so asciiCompare must answer for each of these ASCII pairs.
    QVERIFY(collation.hasAsciiRanks());
    const std::optional<int> ranked = collation.asciiCompare(a, b);
    QVERIFY(ranked.has_value());
    const int expected =
        signOf(referenceCollator(english).compare(QString::fromLatin1(a), QString::fromLatin1(b)));
    QCOMPARE(signOf(*ranked), expected);
    // Swapping the arguments must flip the sign, so the ranks form one consistent order.
    QCOMPARE(signOf(*collation.asciiCompare(b, a)), -expected);
}

void NameCollationTest::asciiRanksAgreeOnRandomTexts()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const NameCollation collation(english);
    const QCollator reference = referenceCollator(english);
    // A fixed seed makes any failure repeat identically on the next run.
    QRandomGenerator random(20250307);
    // Mostly letters, with the blanks, digits and marks that names and codes hold.
    const QByteArray alphabet = "aAbBcCeEhHiIlLmMnNoOsStTzZ 019'-.,&/";
    const auto text = [&] {
        QByteArray result;
        // Texts run from 0 to 7 characters; bounded(8) can yield 0, which gives the empty string.
        for (int n = random.bounded(8); n > 0; --n)
            result += alphabet.at(random.bounded(int(alphabet.size())));
        return result;
    };
    for (int i = 0; i < 20000; ++i) {
        const QByteArray a = text();
        // One time in four, b starts with a prefix of a, which tests shared beginnings and prefix
        // cases rather than texts that differ at the first character.
        const QByteArray b =
            random.bounded(4) == 0 ? a.left(random.bounded(int(a.size()) + 1)) + text() : text();
        const int expected =
            signOf(reference.compare(QString::fromLatin1(a), QString::fromLatin1(b)));
        // English is expected to rank every ASCII pair, so the optional is dereferenced directly.
        const int ranked = signOf(*collation.asciiCompare(a, b));
        // Stops at the first disagreement and prints both texts with both signs.
        if (ranked != expected)
            QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": ranks %3, collator %4")
                                 .arg(QString::fromLatin1(a), QString::fromLatin1(b))
                                 .arg(ranked)
                                 .arg(expected)));
    }
}

void NameCollationTest::mixedTextsFollowTheCollator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Swedish, where å and ö follow z") << QLocale(QLocale::Swedish, QLocale::Sweden);
}

// Names that differ in plain letters before or after an accented one, and letters written with
// a combining accent after them, which in some languages makes them another letter.
void NameCollationTest::mixedTextsFollowTheCollator()
{
    QFETCH(QLocale, locale);
    const NameCollation collation(locale);
    const QCollator reference = referenceCollator(locale);
    QRandomGenerator random(20261214);
    // The pieces mix precomposed letters, the same letters as a base letter plus a combining ring
    // (U+030A) or diaeresis (U+0308), and a lone combining acute that attaches to whatever comes
    // before it.
    const QStringList pieces{"a", "A", "b", "e", "o", "z", "Z",       " ",       "'",     "á",
                             "Å", "å", "ö", "Ö", "ñ", "ß", "a\u030A", "o\u0308", "\u0301"};
    const auto text = [&] {
        QString result;
        for (int n = random.bounded(7); n > 0; --n)
            result += pieces.at(random.bounded(int(pieces.size())));
        return result;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        // Half of the b texts start with a prefix of a; left() counts UTF-16 units, so a cut can
        // fall between a base letter and its combining mark.
        const QString b =
            random.bounded(2) == 0 ? a.left(random.bounded(int(a.size()) + 1)) + text() : text();
        const int expected = signOf(reference.compare(a, b));
        // compare takes UTF-8 bytes, so both texts are encoded first while the reference gets them
        // as QStrings.
        const int actual = signOf(collation.compare(a.toUtf8(), b.toUtf8()));
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": %3, collator %4")
                                 .arg(a, b)
                                 .arg(actual)
                                 .arg(expected)));
    }
}

void NameCollationTest::accentsAndCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Each row gives the expected sign of compare(a, b): an accent decides only when the plain
    // letters tie, and case never decides.
    QTest::newRow("base letter first") << "Alvarez"
                                       << "Álvarez" << -1;
    QTest::newRow("accent before the next letter") << "Álvarez"
                                                   << "Baker" << -1;
    QTest::newRow("accented capitals") << "ÁLVAREZ"
                                       << "Baker" << -1;
    QTest::newRow("tilde before z") << "Ñúñez"
                                    << "Zielinski" << -1;
    QTest::newRow("tilde after n") << "Nunez"
                                   << "Ñúñez" << -1;
    QTest::newRow("e acute") << "Ébert"
                             << "Eck" << -1;
    QTest::newRow("case of accented letters") << "ÁLVAREZ"
                                              << "álvarez" << 0;
    QTest::newRow("case of plain letters") << "SMITH"
                                           << "smith" << 0;
    QTest::newRow("accented against plain, later letter") << "Ébert"
                                                          << "Dunn" << 1;
}

void NameCollationTest::accentsAndCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // The C locale is expected to give the same answers, so NameCollation must handle accents and
    // case there as well.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        const NameCollation collation(locale);
        QCOMPARE(signOf(collation.compare(a.toUtf8(), b.toUtf8())), order);
        // Reversed arguments must give the opposite sign; a tie of 0 stays 0.
        QCOMPARE(signOf(collation.compare(b.toUtf8(), a.toUtf8())), -order);
    }
}

// Danish sorts "aa" as "å", after "z": character-by-character ranks would put it first.
void NameCollationTest::localeThatContractsLettersUsesTheCollator()
{
    const NameCollation danish(QLocale(QLocale::Danish, QLocale::Denmark));
    // Danish has no ASCII rank table, so asciiCompare returns no value rather than a wrong one,
    // and compare falls back to the collator.
    QVERIFY(!danish.hasAsciiRanks());
    QVERIFY(!danish.asciiCompare("Aagaard", "Zahle").has_value());
    QVERIFY(danish.compare(QByteArrayView("Aagaard"), QByteArrayView("Zahle")) > 0);
}

void NameCollationTest::registerOrdersAndComparesByName()
{
    TestRegister reg;
    // The surnames mix case and accents, so a plain byte order would put the lowercase and
    // accented names last.
    for (const char* last : {"Zielinski", "Ébert", "baker", "Álvarez", "Ñúñez", "Alvarez", "eck"})
        reg.addMember(QString::fromUtf8(last), QStringLiteral("Ann"));
    reg.insert(QStringLiteral("NonMembers"), {{"Last", QStringLiteral("Ébert")}});
    reg.insert(QStringLiteral("NonMembers"), {{"Last", QStringLiteral("Zahn")}});
    reg.insert(QStringLiteral("NonMembers"), {{"Last", QStringLiteral("Eaton")}});
    TDM dm;
    dm.OnCreate(reg.settingsReader());
    // ORDER BY on the column, written here in another case, still uses the column's collation;
    // each accented name sits right after its plain spelling.
    QCOMPARE(column(dm.FDGetMembers,
                    QStringLiteral("select LastName from KivMaster order by "
                                   "lastname"),
                    "LastName"),
             QStringList({"Alvarez", "Álvarez", "baker", "Ébert", "eck", "Ñúñez", "Zielinski"}));
    // Descending order on NonMembers, whose Last column is expected to sort the same way.
    QCOMPARE(column(dm.FDGetMembers,
                    QStringLiteral("select Last from NonMembers order by last desc"), "Last"),
             QStringList({"Zahn", "Ébert", "Eaton"}));
    // Equality ignores case but not accents: the capital accented spelling finds only the accented
    // name, not its plain twin.
    QCOMPARE(column(dm.FDGetMembers,
                    QStringLiteral("select LastName from KivMaster where LastName = 'ÁLVAREZ'"),
                    "LastName"),
             QStringList({"Álvarez"}));
}

// The file names only SQLite's own NOCASE, so the sqlite3 tool reads and checks it as it is.
void NameCollationTest::sqliteToolStillReadsTheRegister()
{
    // The test is skipped, not failed, where the tool is not on the path.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    TestRegister reg;
    {
        // dm lives only in this block, so its connection is closed before the tool opens the file.
        TDM dm;
        dm.OnCreate(reg.settingsReader());
        // Inserted through the program's own connection with bound text, so the rows hold
        // non-ASCII letters as the program writes them.
        dm.inTransaction([&] {
            for (const char* last : {"Ñúñez", "Alvarez", "Álvarez"}) {
                dm.FDActionQuery.setSql(
                    QStringLiteral("Insert into KivMaster (LastName) values (:Param1)"));
                dm.FDActionQuery.bindText(QStringLiteral("Param1"), QString::fromUtf8(last));
                dm.FDActionQuery.execute();
            }
        });
    }
    QProcess sqlite;
    // -readonly keeps the tool from changing the file; the two statements print their results one
    // per line.
    sqlite.start(tool, {QStringLiteral("-readonly"), reg.databasePath(),
                        QStringLiteral("pragma integrity_check; select count(*) from KivMaster "
                                       "where LastName like '%ez';")});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);
    // integrity_check prints ok, and the tool's LIKE, which knows none of the program's own
    // collation, still finds all three names ending in 'ez'.
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()), QStringLiteral("ok\n3\n"));
}

QTEST_GUILESS_MAIN(NameCollationTest)
#include "tst_namecollation.moc"

/*
 * Applies the same edits to a ChunkedList<int> and to a plain QList<int> and compares the two, so
 * the plain list is the measure of what the chunked one must hold. listOf builds lists of rising
 * values and valuesOf reads a list back through its iterator, which is how whole lists are
 * compared. A second test edits a list after copying it, and a third compares the results of
 * sharedPrefix and sharedSuffix with counts made value by value.
 */
#include "common/TestMain.h"

#include "patientdb/core/ChunkedList.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

// The chunked list the kept lists are made of: equal to a plain list after any edits, copies
// unchanged by edits of the list they came from, and the rows two lists share told right.
class TestChunkedList : public QObject
{
    Q_OBJECT
private slots:
    void editsKeepTheValues_data();
    void editsKeepTheValues();
    void copiesStayAsTheyWere();
    void sharedEndsOfTwoLists_data();
    void sharedEndsOfTwoLists();
};

KALVORA_TEST(TestChunkedList)

namespace {

using List = ChunkedList<int>;

QList<int> valuesOf(const List &list)
{
    QList<int> values;
    for (const int value : list)
        values.append(value);
    return values;
}

List listOf(int size)
{
    List list;
    for (int i = 0; i < size; ++i)
        list.append(i);
    return list;
}

// Naive counts of the values two lists begin and end with alike.
qsizetype naivePrefix(const QList<int> &a, const QList<int> &b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return n;
}

// The limit keeps the suffix from counting values the prefix already took: for two equal lists of
// 4000 the prefix is 4000, the limit 0 and the suffix 0, not 4000.
qsizetype naiveSuffix(const QList<int> &a, const QList<int> &b, qsizetype limit)
{
    qsizetype n = 0;
    while (n < limit && n < a.size() && n < b.size()
           && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

} // namespace

void TestChunkedList::editsKeepTheValues_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("edits");
    QTest::newRow("empty, a few edits") << 0 << 50;
    QTest::newRow("one chunk") << 100 << 400;
    QTest::newRow("many chunks, splits and emptied chunks") << 5000 << 4000;
}

void TestChunkedList::editsKeepTheValues()
{
    QFETCH(int, size);
    QFETCH(int, edits);
    // The seed depends only on the row's two numbers, so a failing row repeats its edits on the
    // next run: 100 values and 400 edits give 100 * 7919 + 400 = 792300.
    QRandomGenerator random(quint32(size) * 7919u + quint32(edits));
    List list = listOf(size);
    QList<int> expected = valuesOf(list);
    for (int e = 0; e < edits; ++e) {
        const int kind = random.bounded(4);
        // An empty list has nothing to remove or replace, so whatever kind was drawn it gets an
        // insertion, at position 0. In a filled list the position may equal the size, which
        // inserts at the end.
        if (kind == 0 || expected.isEmpty()) {
            const qsizetype at = random.bounded(int(expected.size()) + 1);
            list.insert(at, -e);
            expected.insert(at, -e);
        } else if (kind == 1) {
            // A run of removals, across chunk ends now and then.
            const qsizetype at = random.bounded(int(expected.size()));
            // A run is 1 to 1199 values long, cut to what is left from its start: in 5000 values
            // at position 4900 it is at most 100.
            const qsizetype n = std::min<qsizetype>(random.bounded(1, 1200), expected.size() - at);
            list.remove(at, n);
            expected.remove(at, n);
        } else if (kind == 2) {
            const qsizetype at = random.bounded(int(expected.size()));
            list.replace(at, e);
            expected[at] = e;
        } else {
            list.append(e);
            expected.append(e);
        }
    }
    QCOMPARE(list.size(), expected.size());
    QCOMPARE(valuesOf(list), expected);
    // Random and rising reads find the same values as the walk.
    List::Reader reader(list);
    for (qsizetype i = 0; i < expected.size(); i += 1 + random.bounded(5)) {
        QCOMPARE(list.at(i), expected.at(i));
        QCOMPARE(reader.at(i), expected.at(i));
    }
    qsizetype seen = 0;
    list.forEachSpan([&](const int *values, qsizetype count, qsizetype first) {
        QCOMPARE(first, seen);
        for (qsizetype k = 0; k < count; ++k)
            QCOMPARE(values[k], expected.at(first + k));
        seen += count;
    });
    QCOMPARE(seen, expected.size());
}

void TestChunkedList::copiesStayAsTheyWere()
{
    List list = listOf(3000);
    const List copy = list;
    list.insert(10, -1);
    // The size goes from 3000 to 3001 with the insertion and to 2301 with this removal, so
    // position 2000 still exists for the replacement.
    list.remove(1500, 700);
    list.replace(2000, -2);
    list.append(-3);
    QCOMPARE(valuesOf(copy), valuesOf(listOf(3000)));
    QVERIFY(!(copy == list));
    List again = copy;
    QVERIFY(again == copy);
    again.clear();
    QVERIFY(again.isEmpty());
    QCOMPARE(copy.size(), 3000);
}

void TestChunkedList::sharedEndsOfTwoLists_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("the same list") << "none";
    QTest::newRow("a value inserted in the middle") << "insert";
    QTest::newRow("a value removed at the start") << "remove first";
    QTest::newRow("a value replaced at the end") << "replace last";
    QTest::newRow("a chunk's worth removed") << "remove many";
    QTest::newRow("a list built apart, equal values") << "rebuilt";
    QTest::newRow("another list altogether") << "other";
}

void TestChunkedList::sharedEndsOfTwoLists()
{
    QFETCH(QString, edit);
    const List before = listOf(4000);
    List after = before;
    if (edit == QLatin1String("insert"))
        after.insert(1777, -1);
    else if (edit == QLatin1String("remove first"))
        after.remove(0);
    else if (edit == QLatin1String("replace last"))
        after.replace(3999, -1);
    else if (edit == QLatin1String("remove many"))
        after.remove(900, 600);
    else if (edit == QLatin1String("rebuilt"))
        after = listOf(4000);
    else if (edit == QLatin1String("other")) {
        // The values become 0, -1, 2, -3 and so on: only the 0 matches at the start, and -299 at
        // the end differs from 3999, so the prefix is 1 and the suffix 0.
        after.clear();
        for (int i = 0; i < 300; ++i)
            after.append(i % 2 == 0 ? i : -i);
    }
    const QList<int> a = valuesOf(before), b = valuesOf(after);
    const qsizetype prefix = before.sharedPrefix(after);
    QCOMPARE(prefix, naivePrefix(a, b));
    // For the insertion at 1777 the prefix is 1777 and the limit 4000 - 1777 = 2223, which the old
    // values 1777 to 3999 fill exactly.
    const qsizetype limit = std::min(a.size(), b.size()) - prefix;
    QCOMPARE(before.sharedSuffix(after, limit), naiveSuffix(a, b, limit));
    QCOMPARE(before == after, a == b);
}

#include "tst_chunked_list.moc"

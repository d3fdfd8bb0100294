#include "sourcestoretest.h"

#include "database/connection.h"
#include "database/dberror.h"
#include "database/query.h"
#include "database/recordstore.h"
#include "database/resultset.h"
#include "database/scrapsources.h"
#include "savededition/savededitionwriter.h"
#include "search/bodyindex.h"
#include "search/bodysearch.h"
#include "sources/pagecopy.h"
#include "sources/sourceaddress.h"
#include "testcollection.h"

#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPage =
    "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
    "\ttype=\"text/html\";\r\n\tboundary=\"----b\"\r\n\r\n------b\r\nContent-Type: text/html\r\n\r\n"
    "<html><body>本文</body></html>\r\n------b--\r\n";

// Three scraps, DocNo 1 to 3, each with a source; the first two from one page.
QString collectionWithSources(const TestFolder& folder)
{
    const QString path = folder.newCollection();
    auto c = Connection::openExisting(path);
    for (int i = 1; i <= 3; ++i) {
        TestScrap scrap = numberedScrap(i, 1, {u"政治"_s});
        addScrap(*c, scrap);
        addBody(*c, i, u"本文"_s);
        ScrapSources::save(*c, i,
                           {.address = i < 3 ? u"https://www.example.jp/a"_s : u"https://news.example.org/b"_s,
                            .title = u"記事%1"_s.arg(i),
                            .clippedAt = QDateTime(QDate(2026, 12, 8), QTime(9, 0)),
                            .pageCopy = i == 1 ? QByteArray("copy") : QByteArray()});
    }
    return path;
}

QStringList sourceRows(Connection& connection)
{
    QStringList rows;
    Query q(connection, u"SELECT DocNo || ' ' || address || ' ' || title || ' ' || coalesce(pageCopy, '-') FROM "
                        "zettora_sources ORDER BY DocNo"_s);
    while (q.next())
        rows << q.text(0);
    return rows;
}

} // namespace

void SourceStoreTest::keptAddress_dropsCredentialsAndScripts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("kept"); // empty: nothing kept
    QTest::newRow("web page") << u"https://www.nikkei.com/article/1"_s << u"https://www.nikkei.com/article/1"_s;
    QTest::newRow("user and password") << u"https://user:pass@example.com/a?x=1"_s << u"https://example.com/a?x=1"_s;
    QTest::newRow("user alone") << u"http://user@example.com/"_s << u"http://example.com/"_s;
    QTest::newRow("place in the page") << u"https://example.com/a#part2"_s << u"https://example.com/a"_s;
    QTest::newRow("blanks around") << u"  https://example.com/  "_s << u"https://example.com/"_s;
    QTest::newRow("local file") << u"file:///home/a/page.html"_s << u"file:///home/a/page.html"_s;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
    QTest::newRow("JaVaScRiPt") << u"JaVaScRiPt:alert(1)"_s << QString();
    QTest::newRow("data") << u"data:text/html,<script>alert(1)</script>"_s << QString();
    QTest::newRow("start page") << u"zettora:start"_s << QString();
    QTest::newRow("no host") << u"http:///a"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("longer than any page's") << u"https://example.com/"_s + QString(5000, u'a') << QString();
}

void SourceStoreTest::keptAddress_dropsCredentialsAndScripts()
{
    QFETCH(QString, address);
    QFETCH(QString, kept);
    QCOMPARE(keptSourceAddress(address).value_or(QString()), kept);
}

void SourceStoreTest::paste_keepsThePageTheClipboardNames_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    const QString page = u"https://www.asahi.com/articles/1\n朝日の記事"_s;
    QByteArray utf16(reinterpret_cast<const char*>(page.utf16()), page.size() * 2);
    QTest::newRow("moz-url, UTF-16") << u"text/x-moz-url"_s << utf16 << u"https://www.asahi.com/articles/1"_s
                                     << u"朝日の記事"_s;
    QTest::newRow("moz-url, UTF-8") << u"text/x-moz-url"_s << page.toUtf8() << u"https://www.asahi.com/articles/1"_s
                                    << u"朝日の記事"_s;
    QTest::newRow("moz-url with a password") << u"text/x-moz-url"_s << QByteArray("https://a:b@example.com/x\ntitle")
                                             << u"https://example.com/x"_s << u"title"_s;
    QTest::newRow("html source line") << u"text/html"_s
                                      << QByteArray(
                                             "Version:0.9\r\nSourceURL:https://mainichi.jp/a\r\n<html>本文</html>")
                                      << u"https://mainichi.jp/a"_s << QString();
    QTest::newRow("moz-url javascript") << u"text/x-moz-url"_s << QByteArray("javascript:alert(1)\nx") << QString()
                                        << QString();
    QTest::newRow("html source line, data")
        << u"text/html"_s << QByteArray("SourceURL:data:text/html,x\r\n<html></html>") << QString() << QString();
    QTest::newRow("html without a source")
        << u"text/html"_s << QByteArray("<html>本文</html>") << QString() << QString();
    QTest::newRow("plain text") << u"text/plain"_s << QByteArray("https://example.com/") << QString() << QString();
}

void SourceStoreTest::paste_keepsThePageTheClipboardNames()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QMimeData mime;
    mime.setData(format, data);
    const std::optional<ScrapSource> source = sourceOfPaste(mime);
    QCOMPARE(source.has_value(), !address.isEmpty());
    if (source) {
        QCOMPARE(source->address, address);
        QCOMPARE(source->title, title);
    }
}

void SourceStoreTest::pageCopy_readsBackOnlyWhatItWrote_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("damage");      // 0 none, 1 bytes overwritten, 2 cut short, 3 bytes added
    QTest::addColumn<QString>("failure"); // empty: read back as written
    const QString damaged = u"保存したページを開けません。\n保存したページのデータが壊れています。"_s;
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : noise)
        c = char(random.bounded(256));
    QTest::newRow("page") << kPage << qint64(1024) << 0 << QString();
    QTest::newRow("large page within the limit")
        << kPage + QByteArray(8 * 1024 * 1024, 'x') << qint64(1024 * 1024) << 0 << QString();
    QTest::newRow("over the limit")
        << kPage + noise << qint64(1024 * 1024) << 0
        << u"ページが大きすぎるため、コピーは保存しませんでした。\nアドレスと標題は保存されています。"_s;
    QTest::newRow("bytes overwritten") << kPage + QByteArray(4096, 'y') << qint64(1024 * 1024) << 1 << damaged;
    QTest::newRow("cut short") << kPage << qint64(1024) << 2 << damaged;
    QTest::newRow("bytes added") << kPage << qint64(1024) << 3 << damaged;
    QTest::newRow("no saved page") << QByteArray("<html>just html</html>") << qint64(1024) << 0 << damaged;
}

void SourceStoreTest::pageCopy_readsBackOnlyWhatItWrote()
{
    QFETCH(QByteArray, page);
    QFETCH(qint64, limit);
    QFETCH(int, damage);
    QFETCH(QString, failure);
    TestFolder folder;
    const Result<QByteArray> stored = PageCopy::compressFile(folder.writeFile(u"page.mhtml"_s, page), limit);
    if (!stored) {
        QCOMPARE(stored.message(), failure);
        return;
    }
    QByteArray bytes = *stored;
    if (damage == 1)
        bytes.replace(bytes.size() / 2, 8, QByteArray(8, '\x55'));
    else if (damage == 2)
        bytes.chop(5);
    else if (damage == 3)
        bytes.append("more");
    const Result<QByteArray> read = PageCopy::expand(bytes);
    QCOMPARE(read.message(), failure);
    if (read)
        QCOMPARE(*read, page);
}

void SourceStoreTest::deletion_takesTheSourceAlong_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("failHalfway");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("one scrap") << false << false
                               << QStringList{u"2 https://www.example.jp/a 記事2 -"_s,
                                              u"3 https://news.example.org/b 記事3 -"_s};
    QTest::newRow("every result") << true << false << QStringList{};
    QTest::newRow("failure half way") << true << true
                                      << QStringList{u"1 https://www.example.jp/a 記事1 copy"_s,
                                                     u"2 https://www.example.jp/a 記事2 -"_s,
                                                     u"3 https://news.example.org/b 記事3 -"_s};
}

void SourceStoreTest::deletion_takesTheSourceAlong()
{
    QFETCH(bool, all);
    QFETCH(bool, failHalfway);
    QFETCH(QStringList, left);
    TestFolder folder;
    const QString path = collectionWithSources(folder);
    if (failHalfway)
        alterCollection(path, u"CREATE TRIGGER refuse BEFORE DELETE ON MEMO_IDX WHEN old.DocNo = 3 BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END"_s);
    {
        auto c = Connection::openExisting(path);
        auto set = ResultSet::open(*c, ResultSource::wholeTable(u"MEMO_IDX"_s));
        set->moveFirst();
        try {
            if (all)
                DeleteAllResults(*c, *set);
            else
                DeleteCurrentScrap(*c, *set);
            QVERIFY(!failHalfway);
        } catch (const DbError&) {
            QVERIFY(failHalfway);
        }
    }
    auto c = Connection::openExisting(path);
    QCOMPARE(sourceRows(*c), left);
    const auto fromA =
        std::count_if(left.cbegin(), left.cend(), [](const QString& row) { return row.contains(u"example.jp/a"_s); });
    QCOMPARE(ScrapSources::scrapsFrom(*c, u"https://www.example.jp/a"_s).size(), qsizetype(fromA));
}

void SourceStoreTest::savedEdition_carriesTheSourcesOfItsScraps()
{
    TestFolder folder;
    auto c = Connection::openExisting(collectionWithSources(folder));
    auto listed = ResultSet::open(*c, ResultSource::fromTable(u"MEMO_IDX"_s, u" WHERE DocNo <> 2"_s));
    SavedEditionWriter writer;
    const QString target = folder.path(u"保存版.mdb"_s);
    QVERIFY(writer.create(target).ok());
    const Done copied = writer.copy(*c, *listed, {});
    QVERIFY2(copied.ok(), qPrintable(copied.message()));
    auto edition = Connection::openExisting(target);
    QCOMPARE(sourceRows(*edition),
             (QStringList{u"1 https://www.example.jp/a 記事1 copy"_s, u"3 https://news.example.org/b 記事3 -"_s}));
    QCOMPARE(ScrapSources::load(*edition, 3)->clippedAt, QDateTime(QDate(2026, 12, 8), QTime(9, 0)));

    // A collection never clipped from the web gives an edition in the old shape.
    TestFolder other;
    auto plain = Connection::openExisting(other.newCollection());
    addScrap(*plain, numberedScrap(1, 1, {u"政治"_s}));
    addBody(*plain, 1, u"本文"_s);
    auto all = ResultSet::open(*plain, ResultSource::wholeTable(u"MEMO_IDX"_s));
    SavedEditionWriter second;
    QVERIFY(second.create(other.path(u"保存版.mdb"_s)).ok());
    QVERIFY(second.copy(*plain, *all, {}).ok());
    QVERIFY(!Connection::openExisting(other.path(u"保存版.mdb"_s))->hasTable(u"zettora_sources"_s));
}

void SourceStoreTest::bodySearch_findsTheSourcesTitleAndAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("host") << u"news.example.org"_s << QStringList{u"3"_s};
    QTest::newRow("host, other width and case") << u"ＮＥＷＳ.example.ORG"_s << QStringList{u"3"_s};
    QTest::newRow("address and title") << u"example.jp 記事2"_s << QStringList{u"2"_s};
    QTest::newRow("every scrap of a page") << u"https://www.example.jp/a"_s << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("nowhere") << u"example.net"_s << QStringList{};
    QTest::newRow("one word in the body, one in the title") << u"本文 記事3"_s << QStringList{u"3"_s};
    QTest::newRow("body and host") << u"news.example.org 本文"_s << QStringList{u"3"_s};
    QTest::newRow("title word and a word found nowhere") << u"記事3 社説"_s << QStringList{};
}

void SourceStoreTest::bodySearch_findsTheSourcesTitleAndAddress()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    TestFolder folder;
    auto c = Connection::openExisting(collectionWithSources(folder));
    BodyIndex::registerFunctions(*c);
    BodyIndex::verifyOrReset(*c, u"main"_s, QString());
    QVERIFY(BodyIndex::catchUpAll(*c, u"main"_s, {}, {}));
    const QStringList words = parseBodySearch(typed);
    // The index caught up has an empty log, which the window may tell the search or not.
    for (const auto& [way, logEmpty] : {std::pair{BodySearchWay::Scan, false}, std::pair{BodySearchWay::Index, false},
                                        std::pair{BodySearchWay::Index, true}}) {
        auto set = ResultSet::open(*c, BuildBodySearchQuery(words, way, u"main"_s, logEmpty, false, true));
        QStringList docNos;
        for (set->moveFirst(); !set->eof(); set->moveNext())
            docNos << set->text(u"DocNo"_s);
        QCOMPARE(docNos, found);
    }
}

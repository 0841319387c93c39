#include "cookietests.h"
#include "enginetest.h"
#include "fakeengine.h"
#include "fakeshell.h"
#include "window/qcefview.h"
#include "window/qie.h"

#include <QNetworkCookie>
#include <QPointer>

namespace {

const QString kGame = QStringLiteral("http://my-game.localhost:8");

} // namespace

// Windows opened with the legacy flag, on the fake engine: the legacy page inside its scene
// window, on a store of its own given the cookies the engine windows collected, and its
// window's life. What Chromium sends and draws is tested on the real engine
// (tst_legacywindows).
class TestEnginelessLegacy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cookiesGoToTheSiteOfHttpAddressesOnly_data();
    void cookiesGoToTheSiteOfHttpAddressesOnly();
    void pageSitsInItsSceneWindowWithTheCookiesOfItsSite();
    void loadThenReloadReturnsToTheOpeningAddress();
    void closingTheSceneWindowReportsOnceAndRemovesTheRecord();
    void clearingEmptiesTheLegacyStoreOnly();
    // Last: the event loop of the whole run ends.
    void quittingDeletesTheLegacyBrowsers();

private:
    WindowRecord *open(const QString &name, const QString &url, const QString &father = QString());
    static FakePage *pageOf(const WindowRecord &record);
    FakeProfile *legacyProfile() const;

    FakeShell m_shell;
    QCefView *m_windows = nullptr;
    QStringList m_opened;
};

void TestEnginelessLegacy::initTestCase()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(m_shell.start());
    m_windows = m_shell.windows();
    collectCookiesOfTwoSites(*m_windows);
}

void TestEnginelessLegacy::cleanup()
{
    QVERIFY(m_shell.scene().closeWindows(m_opened));
    m_opened.clear();
}

WindowRecord *TestEnginelessLegacy::open(
    const QString &name, const QString &url, const QString &father)
{
    m_opened.prepend(name);
    m_windows->openWindow(name, father, QStringLiteral("1"), url, QStringLiteral("0,0,300,200"),
        QString(), QString(), QString(), QString(), QString(), true);
    const auto attached = [this, name] {
        const WindowRecord *record = m_windows->findWindow(name);
        return record && record->ieWidget && record->window;
    };
    return QTest::qWaitFor(attached) ? m_windows->findWindow(name) : nullptr;
}

FakePage *TestEnginelessLegacy::pageOf(const WindowRecord &record)
{
    return static_cast<FakePage *>(record.ieWidget->page());
}

FakeProfile *TestEnginelessLegacy::legacyProfile() const
{
    return m_shell.engine()->fakeLegacyProfile();
}

void TestEnginelessLegacy::cookiesGoToTheSiteOfHttpAddressesOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("site");
    QTest::newRow("hyphenated host") << "https://my-game.example.com/play"
                                     << "https://my-game.example.com/";
    QTest::newRow("port, query and fragment") << "http://a.b.example:8080/x/y?z=1#top"
                                              << "http://a.b.example:8080/";
    QTest::newRow("scheme and host in capitals") << "HTTPS://Game.Example.COM"
                                                 << "https://game.example.com/";
    QTest::newRow("user information") << "http://me:secret@host.example/"
                                      << "http://host.example/";
    QTest::newRow("other scheme") << "ftp://files.example.com/a"
                                  << "";
    QTest::newRow("file") << "file:///home/user/page.html"
                          << "";
    QTest::newRow("no scheme") << "www.example.com/play"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEnginelessLegacy::cookiesGoToTheSiteOfHttpAddressesOnly()
{
    QFETCH(QString, address);
    QFETCH(QString, site);
    QCOMPARE(QIE::cookieUrl(address).toString(), site);
}

void TestEnginelessLegacy::pageSitsInItsSceneWindowWithTheCookiesOfItsSite()
{
    const int before = legacyProfile()->cookiesSet().size();
    const WindowRecord *record = open(QStringLiteral("legacy"), kGame + "/deep/play");
    QVERIFY(record);
    QVERIFY(!record->client);
    FakePage *page = pageOf(*record);
    QCOMPARE(page->window()->parent(), record->window);
    QCOMPARE(page->loads(), QList<QUrl> { QUrl(kGame + "/deep/play") });
    QVERIFY(m_shell.profile()->pages().isEmpty());

    QStringList given;
    for (const auto &[cookie, site] : legacyProfile()->cookiesSet().mid(before)) {
        QCOMPARE(site, QUrl(kGame + "/"));
        given.append(QString::fromUtf8(cookie.toRawForm()));
    }
    given.sort();
    QCOMPARE(given,
        QStringList({ "session=abc; domain=my-game.localhost; path=/",
            "user=7; domain=.my-game.localhost; path=/" }));

    // The page's window follows its scene window's size.
    record->window->resize(420, 260);
    QTRY_COMPARE(page->window()->size(), QSize(420, 260));
}

void TestEnginelessLegacy::loadThenReloadReturnsToTheOpeningAddress()
{
    const QString opening = kGame + "/play";
    WindowRecord *record = open(QStringLiteral("legacy"), opening);
    QVERIFY(record);
    FakePage *page = pageOf(*record);

    m_windows->load(QStringLiteral("legacy"), kGame + "/second");
    QCOMPARE(page->loads().constLast(), QUrl(kGame + "/second"));
    QCOMPARE(record->url, opening);
    m_windows->reload(QStringLiteral("legacy"));
    QCOMPARE(page->loads(), QList<QUrl>({ QUrl(opening), QUrl(kGame + "/second"), QUrl(opening) }));
}

void TestEnginelessLegacy::closingTheSceneWindowReportsOnceAndRemovesTheRecord()
{
    QVERIFY(open(QStringLiteral("father"), kGame + "/second"));
    WindowRecord *record
        = open(QStringLiteral("child"), kGame + "/second", QStringLiteral("father"));
    QVERIFY(record);
    QCOMPARE(m_windows->findWindow(QStringLiteral("father"))->children, QStringList { "child" });
    QPointer<QIE> widget = record->ieWidget;
    QPointer<FakePage> page = pageOf(*record);
    QSignalSpy reported(widget.data(), &QIE::sgClose);
    QSignalSpy closed(m_windows, &QCefView::sgCloseWindow);

    m_windows->closeWindow(QStringLiteral("child"));
    QTRY_VERIFY(widget.isNull());
    QVERIFY(page.isNull());
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("child"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("child"));
    QVERIFY(!m_windows->findWindow(QStringLiteral("child")));
    QVERIFY(m_windows->findWindow(QStringLiteral("father"))->children.isEmpty());
}

// The engine windows' cookies and cache are theirs: clearing is the legacy windows' own.
void TestEnginelessLegacy::clearingEmptiesTheLegacyStoreOnly()
{
    m_windows->clearIECache();
    QCOMPARE(legacyProfile()->cookieClearings(), 1);
    QCOMPARE(legacyProfile()->cacheClearings(), 1);
    QCOMPARE(m_shell.profile()->cookieClearings(), 0);
    QCOMPARE(m_shell.profile()->cacheClearings(), 0);
}

void TestEnginelessLegacy::quittingDeletesTheLegacyBrowsers()
{
    const WindowRecord *record = open(QStringLiteral("legacy"), kGame + "/second");
    QVERIFY(record);
    QPointer<QIE> widget = record->ieWidget;
    QSignalSpy closed(m_windows, &QCefView::sgCloseWindow);

    // As the shell quits: quit() would ask the embedded pages' windows first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QVERIFY(widget.isNull());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_windows->findWindow(QStringLiteral("legacy")));
}

LUMEN_ENGINE_TEST_MAIN(TestEnginelessLegacy)
#include "tst_enginelesslegacy.moc"

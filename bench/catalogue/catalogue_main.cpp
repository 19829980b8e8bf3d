// Start-up of the catalogue window: a catalogue of 200 reports in 12 groups (three of them larger
// than one tab) is made in the database bench_catalogue; then, with the session's connection
// open, the time from creating the window to its first paint after show() is measured. The first
// round is what a start of the program costs; later rounds show the warm figure.
//   bench_catalogue [rounds = 10]
// Settings from the environment: BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD.

#include "prehledy/base/session.h"
#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/catalogue/catalogue_window.h"
#include "prehledy/ui/web_interaction.h"

#include "db/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString database = u"bench_catalogue"_s;
constexpr qint64 targetMs = 300;

db::ConnectionSettings settings(const QString& name) {
    db::ConnectionSettings s;
    s.host = qEnvironmentVariable("BENCH_HOST", u"127.0.0.1"_s);
    s.port = qEnvironmentVariable("BENCH_PORT", u"3306"_s).toUInt();
    s.user = qEnvironmentVariable("BENCH_USER", u"test"_s);
    s.password = qEnvironmentVariable("BENCH_PASSWORD", u"test"_s);
    s.database = name;
    return s;
}

// 200 reports in 12 groups; every 7th is not for this PC, every 11th is left out on it.
void makeCatalogue() {
    {
        db::Connection admin(settings(QString()));
        admin.execute(u"drop database if exists "_s + database);
        admin.execute(u"create database "_s + database + u" character set cp1250"_s);
    }
    db::Connection c(settings(database));
    c.execute(u"create table def_prehledy (id int auto_increment primary key, titul text, "
              u"skupina text, param text, iniho text, pripr text, dotaz text, graf char(1), "
              u"sesta blob, generovat_xls char(1), vyber char(1), pro_pc text)"_s);
    prehledy::checkAndUpgradeCatalogue(c);
    const int sizes[12] = {30, 25, 20, 18, 17, 16, 15, 14, 13, 12, 11, 9};
    const QString groups[12] = {u"Prodej"_s,  u"Účetnictví"_s, u"Sklady"_s,   u"Obchod"_s,
                                u"Mzdy"_s,    u"Doprava"_s,    u"Servis"_s,   u"Nákup"_s,
                                u"Majetek"_s, u"Banka"_s,      u"Pokladna"_s, u"Ukázky"_s};
    QString insert = u"insert into def_prehledy (titul, skupina, popis, pro_pc, ne_pro_pc, "
                     u"dotaz) values "_s;
    int n = 0;
    for (int g = 0; g < 12; ++g)
        for (int i = 0; i < sizes[g]; ++i) {
            ++n;
            const QString proPc = n % 7 == 0 ? u"05,06"_s : u"00"_s;
            const QString nePc = n % 11 == 0 ? u"03"_s : QString();
            insert += (n > 1 ? u", "_s : QString()) + u"(\"%1 – přehled č. %2\", \"%3\", "
                                                      u"\"Sestava %2 skupiny %3\", \"%4\", "
                                                      u"\"%5\", \"select 1\")"_s.arg(groups[g])
                                                          .arg(n)
                                                          .arg(groups[g], proPc, nePc);
        }
    c.execute(insert);
}

// Notes the first paint of the window.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10);
    try {
        makeCatalogue();
    } catch (const common::Error& e) {
        std::fprintf(stderr, "bench_catalogue: %s\n", qPrintable(e.text()));
        return 1;
    }

    prehledy::WebInteraction nobody;
    prehledy::Session session(prehledy::StartOptions{}, nobody, QString());
    session.host().pc_number = u"03"_s;
    session.host().kalvor05 = true;
    session.mainConnection().setSettings(settings(database));
    session.mainConnection().connect();

    std::vector<qint64> times;
    int tabs = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        prehledy::CatalogueWindow window(session, [](int) {});
        PaintWatch watch;
        window.installEventFilter(&watch);
        window.show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        times.push_back(timer.elapsed());
        if (!window.buildError().isEmpty()) {
            std::fprintf(stderr, "bench_catalogue: %s\n", qPrintable(window.buildError()));
            return 1;
        }
        tabs = int(window.tabEntries().size());
        window.hide(); // closing would keep its position in the settings file
        QCoreApplication::processEvents();
    }
    const qint64 first = times.front();
    std::vector<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "reports=200 groups=12 tabs=%d rounds=%d first_ms=%lld median_ms=%lld best_ms=%lld\n", tabs,
        rounds, static_cast<long long>(first), static_cast<long long>(sorted[sorted.size() / 2]),
        static_cast<long long>(sorted.front()));
    std::printf("target: first_ms < %lld: %s\n", static_cast<long long>(targetMs),
                first < targetMs ? "met" : "MISSED");
    return first < targetMs ? 0 : 1;
}

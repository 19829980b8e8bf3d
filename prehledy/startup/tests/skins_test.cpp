// The named skins: every built-in sheet is complete and parses, its texts are legible on their
// backgrounds, a site's own sheet in the program folder replaces the built-in one. Saves a
// picture of the catalogue's parts, the parameter dialog and a message box in each skin.

#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/support_files.h"
#include "prehledy/ui/skins.h"

#include "common/paths.h"
#include "testsupport/application_environment.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// Three of the tests below loop over this list, so a new skin gets their checks only once it is
// added here.
const QStringList allSkins = {skins::emeraldColor1, skins::emeraldColor2, skins::sportsCyan,
                              skins::diamondGreen, skins::silverColor1};

// Qt's warnings while the block runs (a sheet that does not parse is reported this way).
class WarningCatcher {
public:
    // Starts with an empty list, so warnings from an earlier catcher do not count. The handler is
    // a plain function pointer and its lambda can capture nothing, which is why the texts go to a
    // static list instead of a member.
    WarningCatcher() {
        caught().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // The offscreen platform's notes on what it cannot do are no fault of a sheet.
                if (type != QtDebugMsg && type != QtInfoMsg &&
                    !text.startsWith(u"This plugin does not support"_s))
                    caught() << text;
            });
    }
    // Puts back the handler found at construction, so catchers must end in the reverse order of
    // their creation, as they do when they are local variables.
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    // The list outlives the catcher and is shared by all instances; read it before the next
    // catcher is created, which clears it.
    static QStringList& caught() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

// The value of a property in the first rule whose selector list holds the selector.
QString property(const QString& sheet, const QString& selector, const QString& name) {
    // Group 1 is the selector list, group 2 the declarations. The pattern knows no nested braces,
    // which is enough for the flat rules of a Qt style sheet.
    static const QRegularExpression rule(u"([^{}]+)\\{([^}]*)\\}"_s);
    // The lazy match stops at the first end mark, so two comments do not swallow the rules between
    // them; the dot option lets a comment span several lines.
    static const QRegularExpression comment(u"/\\*.*?\\*/"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    // Comments go first, because one standing before a rule would otherwise become part of that
    // rule's selector. The copy is needed since remove changes the string in place.
    auto it = rule.globalMatch(QString(sheet).remove(comment));
    while (it.hasNext()) {
        const auto match = it.next();
        QStringList selectors;
        for (const QString& s : match.captured(1).split(u','))
            selectors << s.trimmed();
        // Compares whole selectors: a search for QPushButton does not stop at QPushButton:hover. A
        // matching rule that lacks the property does not end the search either; later rules with
        // the selector are tried.
        if (!selectors.contains(selector))
            continue;
        for (const QString& declaration : match.captured(2).split(u';')) {
            // The first colon separates name from value, so the colons inside a gradient such as
            // qlineargradient(x1:0, y1:0) stay in the value. Comparing the whole name keeps color
            // apart from selection-color.
            const int colon = declaration.indexOf(u':');
            if (colon > 0 && declaration.left(colon).trimmed() == name)
                return declaration.mid(colon + 1).trimmed();
        }
    }
    // A missing property gives a null string, from which colours() finds nothing; the legibility
    // test then fails on its size checks instead of passing unnoticed.
    return QString();
}

// Every "#rrggbb" colour of a property value (a gradient gives its stops).
QList<QColor> colours(const QString& value) {
    QList<QColor> out;
    // Six-digit colours only: a colour by name, in rgb() form or with three digits yields nothing,
    // so the sheets have to write the tested colours in the long form.
    static const QRegularExpression hex(u"#[0-9a-fA-F]{6}"_s);
    auto it = hex.globalMatch(value);
    while (it.hasNext())
        out << QColor(it.next().captured());
    return out;
}

// Relative luminance, 0 for black and 1 for white. The channels are first turned from the screen's
// curve into linear light, then weighted by how bright the eye sees them, green the most.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    // The order of the arguments does not matter. Black and white give (1 + 0.05) / (0 + 0.05) =
    // 21, two equal colours give 1; the 0.05 also keeps the divisor above zero.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A part of the catalogue window as the skins see it: tabs with report buttons (one marked as
// running), the status bar and the progress bar.
std::unique_ptr<QWidget> cataloguePart(const QString& skin) {
    auto window = std::make_unique<QWidget>();
    // The widgets below are created without a parent. Adding them to layouts, tabs or the status
    // bar hands them to the window, so destroying the returned pointer frees the whole tree.
    auto* layout = new QVBoxLayout(window.get());
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QStringList titles = {u"Přehled prodeje"_s, u"Stav skladu"_s,  u"Faktury po splatnosti"_s,
                                u"Dodací listy"_s,    u"Obraty firem"_s, u"Pokladna"_s};
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i]);
        // This button gets a skin of its own whatever the window's skin is, so the pictures show
        // the mix that occurs while a report runs.
        if (i == 2)
            skins::apply(button, skins::emeraldColor1); // the running report
        // One disabled button, so that the disabled look is drawn and its rules are used as well.
        if (i == 5)
            button->setEnabled(false);
        // Two columns filled row by row: button 5 goes to row 2, column 1.
        grid->addWidget(button, i / 2, i % 2);
    }
    tabs->addTab(page, u"Sklad"_s);
    tabs->addTab(new QWidget, u"Faktury"_s);
    tabs->addTab(new QWidget, u"Mzdy"_s);
    layout->addWidget(tabs);
    auto* status = new QStatusBar;
    status->addWidget(new QLabel(u"Sestava: vytvářím výstup"_s));
    auto* progress = new QProgressBar;
    // Forty of the default range of 0 to 100, so both the filled and the empty part of the bar are
    // visible.
    progress->setValue(40);
    progress->setFixedSize(120, 14);
    status->addPermanentWidget(progress);
    layout->addWidget(status);
    skins::apply(window.get(), skin);
    window->resize(420, 220);
    return window;
}

// Showing the widget makes Qt polish it and its children with their style sheets, so sheet
// problems that come up then are reported while a WarningCatcher is active. It is hidden again at
// once to leave the next grab undisturbed.
QImage grabShown(QWidget* widget) {
    widget->show();
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

} // namespace

TEST(Skins, EveryBuiltInSheetIsCompleteAndParses) {
    // A folder without a skins subfolder, so that styleSheet returns the built-in sheets and not a
    // site's own.
    common::setProgramFolder(QDir::tempPath() + u"/prehledy-no-skins-here/"_s);
    for (const QString& skin : allSkins) {
        ASSERT_TRUE(skins::isKnown(skin));
        const QString sheet = skins::styleSheet(skin);
        EXPECT_FALSE(sheet.isEmpty()) << skin.toStdString();
        EXPECT_FALSE(sheet.contains(u'@')) << skin.toStdString(); // a marker without a colour
        // Created before the widgets, so it hears the warnings from applying the sheet as well as
        // from showing them. A new one per skin ties each warning to its skin.
        WarningCatcher warnings;
        QMessageBox box(QMessageBox::Information, u"Prehledy"_s, u"Hotovo"_s, QMessageBox::Ok);
        skins::apply(&box, skin);
        const auto part = cataloguePart(skin);
        grabShown(&box);
        grabShown(part.get());
        EXPECT_TRUE(WarningCatcher::caught().isEmpty())
            << skin.toStdString() << ": " << WarningCatcher::caught().join(u"; "_s).toStdString();
    }
    // The beginning of a known name is not enough: names are matched whole, and an unknown or
    // empty name gives an empty sheet.
    EXPECT_FALSE(skins::isKnown(u"Emerald"_s));
    EXPECT_TRUE(skins::styleSheet(u"Emerald"_s).isEmpty());
    EXPECT_TRUE(skins::styleSheet(QString()).isEmpty());
    // The program folder is shared by the whole process, so each test here resets it at its end
    // for the tests that follow.
    common::setProgramFolder(QString());
}

TEST(Skins, TextsAreLegibleOnTheirBackgrounds) {
    common::setProgramFolder(QDir::tempPath() + u"/prehledy-no-skins-here/"_s);
    // Text and background are named separately because they often stand in different rules: a
    // hover rule may set just the background and leave the text colour to the plain button's rule.
    struct Pair {
        const char16_t* textSelector;
        const char16_t* textProperty;
        const char16_t* backgroundSelector;
        const char16_t* backgroundProperty;
    };
    const Pair pairs[] = {
        {u"QWidget", u"color", u"QDialog", u"background"},
        {u"QPushButton", u"color", u"QPushButton", u"background"},
        {u"QPushButton", u"color", u"QPushButton:hover", u"background"},
        {u"QPushButton", u"color", u"QPushButton:pressed", u"background"},
        {u"QTabBar::tab", u"color", u"QTabBar::tab", u"background"},
        {u"QTabBar::tab", u"color", u"QTabBar::tab:hover:!selected", u"background"},
        {u"QTabBar::tab:selected", u"color", u"QTabBar::tab:selected", u"background"},
        {u"QLineEdit", u"color", u"QLineEdit", u"background"},
        {u"QLineEdit", u"selection-color", u"QLineEdit", u"selection-background-color"},
        {u"QStatusBar", u"color", u"QStatusBar", u"background"},
        {u"QHeaderView::section", u"color", u"QHeaderView::section", u"background"},
        {u"QToolTip", u"color", u"QToolTip", u"background"},
    };
    for (const QString& skin : allSkins) {
        const QString sheet = skins::styleSheet(skin);
        for (const Pair& p : pairs) {
            const QList<QColor> text = colours(property(sheet, QString::fromUtf16(p.textSelector),
                                                        QString::fromUtf16(p.textProperty)));
            // A gradient background yields several colours, one for each stop, whereas the text
            // must have exactly one.
            const QList<QColor> back =
                colours(property(sheet, QString::fromUtf16(p.backgroundSelector),
                                 QString::fromUtf16(p.backgroundProperty)));
            ASSERT_EQ(text.size(), 1)
                << skin.toStdString() << " " << QString::fromUtf16(p.textSelector).toStdString();
            ASSERT_FALSE(back.isEmpty()) << skin.toStdString() << " "
                                         << QString::fromUtf16(p.backgroundSelector).toStdString();
            // The text has to be legible on the worst stop of a gradient, not on the average. 4.5
            // is the guidelines' limit for normal text: grey #767676 on white reaches about 4.54
            // and passes, #777777 about 4.48 and fails.
            for (const QColor& b : back)
                EXPECT_GE(contrast(text[0], b), 4.5)
                    << skin.toStdString() << ": " << text[0].name().toStdString() << " on "
                    << b.name().toStdString() << " ("
                    << QString::fromUtf16(p.backgroundSelector).toStdString() << ")";
        }
    }
    common::setProgramFolder(QString());
}

TEST(Skins, ASitesOwnSheetInTheProgramFolderReplacesTheBuiltInOne) {
    QTemporaryDir folder;
    const QString program = folder.path() + u'/';
    common::setProgramFolder(program);
    // Read before the site's file exists; afterwards this call would return the site's sheet and
    // there would be nothing to compare with.
    const QString builtIn = skins::styleSheet(skins::sportsCyan);
    QDir().mkpath(program + u"skins"_s);
    // The file is named after the skin with the ending .qss, in the skins subfolder of the program
    // folder.
    QFile own(program + u"skins/SportsCyan.qss"_s);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("QPushButton { color: #123456; }");
    // Closing writes the buffered text to disk; the next line reads the file through a separate
    // handle.
    own.close();
    EXPECT_EQ(skins::styleSheet(skins::sportsCyan), u"QPushButton { color: #123456; }"_s);
    EXPECT_NE(skins::styleSheet(skins::emeraldColor2), builtIn); // others keep the built-in
    // The comparison above would also hold for an empty sheet, so this makes sure that a real one
    // came back.
    EXPECT_TRUE(skins::styleSheet(skins::emeraldColor2).contains(u"QPushButton"_s));

    QFile::resize(own.fileName(), 0); // an empty file is no sheet: the built-in one is used
    // The same call has now given three answers in one run, which shows that the file is looked at
    // on each call and a changed sheet needs no restart.
    EXPECT_EQ(skins::styleSheet(skins::sportsCyan), builtIn);
    common::setProgramFolder(QString());
}

// The pictures are for people to look at. The test itself checks that the parts have a sensible
// width and that the files can be written, not how they look.
TEST(Skins, PicturesOfEachSkin) {
    common::setProgramFolder(QDir::tempPath() + u"/prehledy-no-skins-here/"_s);
    // The build folder comes from the environment and must be set; without it the path would begin
    // at the root of the file system.
    const QString folder = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    QDir().mkpath(folder);
    for (const QString& skin : allSkins) {
        const auto part = cataloguePart(skin);
        const QImage catalogue = grabShown(part.get());

        params::ParameterSupport support;
        // The fields are separated by semicolons: caption, name, a letter for the kind and, for
        // some kinds, comma-separated lists. Four different letters put four kinds of entry into
        // the picture.
        support.parameterLines = {u"Datum od;datum_od;D"_s, u"Středisko;stred;S;a,b;a,c"_s,
                                  u"Druh dokladu;druh;V;Faktury,Dobropisy;FA,DB"_s,
                                  u"Číslo firmy;firma;N"_s};
        // The dialog is built on these entries, so they are declared first and destroyed after it.
        // The callback returns no values, which keeps the picture independent of a database.
        params::ParameterEntries entries(support, false,
                                         [](const QString&) { return QStringList(); });
        params::ParameterDialogOptions options;
        // The dialog receives its sheet through the options, unlike the other two parts, which go
        // through skins::apply.
        options.styleSheet = skins::styleSheet(skin);
        options.settingsPath = QDir::tempPath() + u"/prehledy-skins-test.INI"_s;
        params::ParameterDialog dialog(entries, options);
        const QImage parameters = grabShown(&dialog);

        QMessageBox box(QMessageBox::Question, u"Prehledy"_s,
                        u"Přehled se zpracovává déle než obvykle.\nPokračovat?"_s);
        box.addButton(u"Ano"_s, QMessageBox::AcceptRole);
        box.addButton(u"Ne"_s, QMessageBox::RejectRole);
        skins::apply(&box, skin);
        const QImage message = grabShown(&box);

        const int gap = 12;
        // The catalogue stands above the message on the left, the parameters on the right. With a
        // catalogue 220 high, a message 100 high and parameters 300 high, the height is max(220 +
        // 100 + 12, 300) + 24 = 356; the message starts at 244 and ends at 344, leaving one gap
        // below.
        QImage sheet(catalogue.width() + parameters.width() + 3 * gap,
                     std::max(catalogue.height() + message.height() + gap, parameters.height()) +
                         2 * gap,
                     QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the gaps need a colour of their own.
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.drawImage(gap, gap, catalogue);
        painter.drawImage(gap, catalogue.height() + 2 * gap, message);
        painter.drawImage(catalogue.width() + 2 * gap, gap, parameters);
        // The painter has to finish before the image is saved.
        painter.end();
        EXPECT_GT(catalogue.width(), 300);
        EXPECT_GT(parameters.width(), 300);
        EXPECT_TRUE(sheet.save(folder + u"prehledy-skin-"_s + skin + u".png"_s));
    }
    common::setProgramFolder(QString());
}

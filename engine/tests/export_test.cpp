#include "engine/report.h"
#include "helpers.h"
#include "pdf_check.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

namespace {

const QString czech =
    u"Příliš žluťoučký kůň úpěl ďábelské ódy – Ťuk, Ňachová, Řezníček, Ďurovič"_qs;

void prepareCzech(Report& r, MemoryDataSource& ds) {
    QByteArray png;
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    QString pic =
        u"<TfrxPictureView Name=\"Logo\" Left=\"600\" Top=\"0\" Width=\"30\" Height=\"30\" Picture.PropData=\""_qs +
        QString::fromLatin1(QByteArray("\x0A"
                                       "TPngObject")
                                .toHex() +
                            png.toHex())
            .toUpper() +
        u"\"/>"_qs;
    QString bands =
        band(u"ReportTitle"_qs, u"T"_qs, 40,
             memo(u"Title"_qs, czech, 0, 0, 560, 40,
                  u"Font.Height=\"-16\" Font.Style=\"1\" Frame.Typ=\"15\" Color=\"15658734\""_qs) +
                 pic) +
        band(
            u"MasterData"_qs, u"MasterData1"_qs, 20,
            memo(u"Name"_qs, u"[ds.\"name\"]"_qs, 0, 0, 300, 20, u"Font.Name=\"Tahoma\""_qs) +
                memo(
                    u"Amount"_qs, u"[ds.\"amount\"]"_qs, 0, 300, 120, 20,
                    u"HAlign=\"haRight\" Font.Name=\"Times New Roman\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_qs),
            u"DataSetName=\"ds\""_qs, 60) +
        band(u"PageFooter"_qs, u"PF"_qs, 20,
             memo(u"Pg"_qs, u"Strana [Page#] z [TotalPages#]"_qs, 0, 0, 300, 20,
                  u"Font.Name=\"Courier New\""_qs),
             {}, 100);
    r.loadFromData(templateXml(bands));
    r.setDataSource(u"ds"_qs, &ds);
    ASSERT_TRUE(r.prepare());
}

} // namespace

TEST(ExportPdf, CzechTextIsEmbeddedAndReadable) {
    Report r;
    MemoryDataSource ds = numbers(60);
    prepareCzech(r, ds);
    ASSERT_EQ(r.pages().count(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prehled.pdf"_qs);
    PdfOptions o;
    o.author = o.subject = o.creator = u"Kalvor05"_qs;
    ASSERT_TRUE(r.exportPdf(path, o));
    EXPECT_FALSE(QFile::exists(path + u".part"_qs));
    QString check;
    EXPECT_EQ(qpdfCheck(path, &check), 0) << check.toStdString();
    QString text = pdfText(path);
    EXPECT_TRUE(text.simplified().contains(czech)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(u"Řádek 60"_qs));
    EXPECT_TRUE(text.contains(u"Strana 2 z 2"_qs));
    EXPECT_TRUE(text.contains(u"90,00"_qs));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("/FontFile2")); // embedded TrueType subsets
    EXPECT_TRUE(bytes.contains("Kalvor05"));
}

TEST(ExportPdf, UnwritableTargetFails) {
    Report r;
    MemoryDataSource ds = numbers(1);
    prepareCzech(r, ds);
    EXPECT_FALSE(r.exportPdf(u"/nonexistent-folder/x.pdf"_qs));
}

TEST(ExportHtml, FixedWidthPagesWithPicturesBeside) {
    Report r;
    MemoryDataSource ds = numbers(3);
    prepareCzech(r, ds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"web.html"_qs);
    ASSERT_TRUE(r.exportHtml(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(czech.toHtmlEscaped()));
    EXPECT_TRUE(html.contains(u"Řádek 3"_qs));
    EXPECT_TRUE(html.contains(u"width:793.70px"_qs));
    EXPECT_TRUE(html.contains(u"src=\"web_1.png\""_qs));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"web_1.png"_qs)));
}

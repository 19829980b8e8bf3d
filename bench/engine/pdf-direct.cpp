// Copy of the team's shared benchmark floor pdf-direct.cpp; keep it the same as the agreed one.
// clang-format off
// PDF physical floor: the same table as pdf.cpp (rows streamed from MariaDB, 6 text cells a row,
// numbers right-aligned, ROWS_PER_PAGE rows on an A4 page with 10 mm margins, DejaVu Sans 7.5 pt),
// but written straight into PDF content streams: one cmap lookup and advance per character
// (cached), a Tm and a Tj of glyph ids per cell, each page's stream deflated, and at the end the
// font subset to the glyphs used (HarfBuzz hb-subset, glyph ids kept) and embedded as a CID font
// with Identity-H, widths and a ToUnicode map, so the text is selectable. No shaping beyond the
// cmap (no kerning, no ligatures): the least a report writer must do to get Czech text into a PDF.
//
//   pdf-direct HOST PORT USER PASSWORD DATABASE OUT.pdf [QUERY]
//
// Env: PDF_FONT_FILE (default /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf), PDF_FONT_PT
//      (default 7.5), ROWS_PER_PAGE (default 50), PDF_LEVEL (zlib level, default 6).
#include <hb-subset.h>
#include <hb.h>
#include <mysql.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A variable that is set but empty counts as unset, so PDF_LEVEL= still gives the default.
const char *env(const char *name, const char *dflt) {
    const char *v = std::getenv(name);
    return v && *v ? v : dflt;
}

struct Glyph {
    // Glyph 0, the font's missing-glyph shape, when the font has no glyph for the character.
    unsigned gid;
    double advance; // in text space units of 1000 per em
};

// Measures characters for the page streams and remembers which glyphs they used. The subset, the
// widths and the ToUnicode map are all made from that record, so they have to be built after the
// last row is drawn.
class Font {
  public:
    explicit Font(const char *path) {
        blob_ = hb_blob_create_from_file_or_fail(path);
        if (!blob_) {
            std::fprintf(stderr, "cannot read font %s\n", path);
            std::exit(1);
        }
        face_ = hb_face_create(blob_, 0);
        font_ = hb_font_create(face_);
        upem_ = hb_face_get_upem(face_);
    }
    // The first call for a character asks HarfBuzz and records the glyph; later calls are one hash
    // lookup. The returned reference stays valid when more characters are added, because
    // unordered_map does not move its elements on a rehash.
    const Glyph &glyph(uint32_t cp) {
        auto it = cache_.find(cp);
        if (it != cache_.end())
            return it->second;
        hb_codepoint_t gid = 0;
        if (!hb_font_get_nominal_glyph(font_, cp, &gid))
            gid = 0;
        // A new HarfBuzz font is scaled to the units per em, so the advance comes in font units.
        // With 2048 units per em, an advance of 1024 becomes 500.
        const double adv = hb_font_get_glyph_h_advance(font_, gid) * 1000.0 / upem_;
        used_[gid] = cp;
        return cache_.emplace(cp, Glyph{gid, adv}).first->second;
    }
    const std::map<unsigned, uint32_t> &used() const { return used_; }
    // Returns the bytes of a font file holding the outlines of the glyphs recorded so far.
    std::string subset() const {
        hb_subset_input_t *in = hb_subset_input_create_or_fail();
        hb_set_t *gids = hb_subset_input_glyph_set(in);
        for (auto &[gid, cp] : used_)
            hb_set_add(gids, gid);
        // Without this flag the glyphs would be renumbered, and the ids already written into the
        // page streams would point to other shapes.
        hb_subset_input_set_flags(in, HB_SUBSET_FLAGS_RETAIN_GIDS);
        hb_face_t *sub = hb_subset_or_fail(face_, in);
        hb_subset_input_destroy(in);
        if (!sub) {
            std::fprintf(stderr, "font subsetting failed\n");
            std::exit(1);
        }
        hb_blob_t *b = hb_face_reference_blob(sub);
        unsigned len = 0;
        const char *data = hb_blob_get_data(b, &len);
        std::string out(data, len);
        hb_blob_destroy(b);
        hb_face_destroy(sub);
        return out;
    }
    double ascent() const {
        hb_font_extents_t e;
        hb_font_get_h_extents(font_, &e);
        return e.ascender * 1000.0 / upem_;
    }
    // Negative for a font that reaches below the baseline, which is also the sign the PDF
    // descriptor wants.
    double descent() const {
        hb_font_extents_t e;
        hb_font_get_h_extents(font_, &e);
        return e.descender * 1000.0 / upem_;
    }

  private:
    hb_blob_t *blob_;
    hb_face_t *face_;
    hb_font_t *font_;
    unsigned upem_;
    std::unordered_map<uint32_t, Glyph> cache_;
    // Keyed by glyph id and kept in order, which gives sorted width and ToUnicode entries.
    // Characters that share a glyph share one entry, holding the last of them to be seen for the
    // first time.
    std::map<unsigned, uint32_t> used_;
};

// Decodes one UTF-8 sequence at s (length n) into cp; returns the bytes used (at least 1).
int utf8(const unsigned char *s, size_t n, uint32_t &cp) {
    if (s[0] < 0x80) { cp = s[0]; return 1; }
    // For example C5 99 gives (0x05 << 6) | 0x19 = 0x159, the letter ř.
    if ((s[0] >> 5) == 6 && n >= 2) { cp = ((s[0] & 0x1f) << 6) | (s[1] & 0x3f); return 2; }
    if ((s[0] >> 4) == 14 && n >= 3) { cp = ((s[0] & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f); return 3; }
    if ((s[0] >> 3) == 30 && n >= 4) {
        cp = ((s[0] & 0x07) << 18) | ((s[1] & 0x3f) << 12) | ((s[2] & 0x3f) << 6) | (s[3] & 0x3f);
        return 4;
    }
    // A stray byte or a sequence cut off by the end of the cell becomes U+FFFD. Using up one byte
    // keeps the caller's loop moving.
    cp = 0xfffd;
    return 1;
}

// Writes numbered objects one after another and notes where each one starts, for the xref table at
// the end. An object is written as reserve, begin, put, end; finish comes last and closes the
// file.
class PdfFile {
  public:
    explicit PdfFile(const char *path) : f_(std::fopen(path, "wb")) {
        if (!f_) { std::perror(path); std::exit(1); }
        // The comment line of bytes above 127 tells other programs that the file is binary.
        put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    }
    // Hands out the next object number, starting at 1, before the object is written. This lets a
    // page refer to the page tree and the font, which are written after all the pages. Each
    // reserved number needs a begin later, or its xref offset stays 0.
    int reserve() { offsets_.push_back(0); return int(offsets_.size()); }
    void begin(int obj) { offsets_[obj - 1] = pos_; put(std::to_string(obj) + " 0 obj\n"); }
    void end() { put("endobj\n"); }
    void put(const std::string &s) { put(s.data(), s.size()); }
    // All output passes through here, so pos_ is the byte offset of whatever is written next.
    void put(const char *d, size_t n) { std::fwrite(d, 1, n, f_); pos_ += long(n); }
    void stream(int obj, const std::string &dict, const std::string &data, int level) {
        // compressBound gives the largest size the deflated data can have; compress2 then replaces
        // cap with the real size, which is what /Length must state.
        uLongf cap = compressBound(uLong(data.size()));
        buf_.resize(cap);
        compress2(reinterpret_cast<Bytef *>(buf_.data()), &cap, reinterpret_cast<const Bytef *>(data.data()),
                  uLong(data.size()), level);
        begin(obj);
        put("<<" + dict + "/Filter/FlateDecode/Length " + std::to_string(cap) + ">>\nstream\n");
        put(buf_.data(), cap);
        // The line break before endstream is not part of the data and is not counted in /Length.
        put("\nendstream\n");
        end();
    }
    void finish(int root) {
        const long xref = pos_;
        // Entry 0 is the fixed head of the free list, so the table has one entry more than there
        // are objects.
        put("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
        char line[32];
        for (long o : offsets_) {
            // An xref entry must be exactly 20 bytes, as readers find entries by multiplying: 10
            // digits, a space, 5 digits, a space, the letter, a space and the newline.
            std::snprintf(line, sizeof line, "%010ld 00000 n \n", o);
            put(line);
        }
        put("trailer\n<</Size " + std::to_string(offsets_.size() + 1) + "/Root " + std::to_string(root) +
            " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        std::fclose(f_);
    }

  private:
    std::FILE *f_;
    long pos_ = 0;
    std::vector<long> offsets_;
    std::vector<char> buf_;
};

void num(std::string &s, double v) {
    char b[32];
    int n = std::snprintf(b, sizeof b, "%.2f", v);
    while (n > 0 && b[n - 1] == '0') --n;
    if (n > 0 && b[n - 1] == '.') --n;
    s.append(b, size_t(n));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD DATABASE OUT.pdf [QUERY]\n", argv[0]);
        return 2;
    }
    const char *query = argc == 8 ? argv[7] : "SELECT * FROM bench_rows";
    const int rowsPerPage = std::atoi(env("ROWS_PER_PAGE", "50"));
    const double pt = std::atof(env("PDF_FONT_PT", "7.5"));
    const int level = std::atoi(env("PDF_LEVEL", "6"));
    Font font(env("PDF_FONT_FILE", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

    MYSQL *db = mysql_init(nullptr);
    // Options take effect at connect time, so this must come before mysql_real_connect. The utf8
    // decoder relies on it.
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(db, argv[1], argv[3], argv[4], argv[5], unsigned(std::atoi(argv[2])), nullptr, 0)) {
        std::fprintf(stderr, "connect: %s\n", mysql_error(db));
        return 1;
    }
    if (mysql_query(db, query)) {
        std::fprintf(stderr, "query: %s\n", mysql_error(db));
        return 1;
    }
    // Rows are read from the server as they are fetched and not stored first, so memory does not
    // grow with the result. The connection is busy until the last row is read.
    MYSQL_RES *res = mysql_use_result(db);
    // The column arrays below have six entries; a statement that returns no result set gives null
    // here.
    if (!res || mysql_num_fields(res) != 6) {
        std::fprintf(stderr, "expected 6 columns: %s\n", mysql_error(db));
        return 1;
    }

    // A4 in points, 10 mm margins; the columns of pdf.cpp.
    const double mm = 72.0 / 25.4, pageH = 841.89, margin = 10 * mm, pad = 1 * mm;
    const double widthMm[6] = {14, 18, 60, 22, 12, 64};
    const bool right[6] = {true, false, false, true, true, false};
    double x[6];
    // The left edges add up whole millimetres, so the widths must be whole numbers too. The second
    // column starts at 10 + 14 = 24 mm, or 68.03 pt.
    for (int i = 0, at = 0; i < 6; i++) { x[i] = margin + at * mm; at += int(widthMm[i]); }
    const double rowH = (pageH - 2 * margin) / rowsPerPage;
    // Centres the text in the row. The descent is negative, so the sum is the height of the text
    // above the baseline less the depth below it.
    const double baselineFromTop = (rowH + (font.ascent() + font.descent()) * pt / 1000.0) / 2;

    PdfFile pdf(argv[6]);
    const int catalog = pdf.reserve(), pagesObj = pdf.reserve(), fontObj = pdf.reserve();
    std::vector<int> pageObjs;
    std::string content;
    content.reserve(1 << 16);
    // Writes the collected content as one page and empties the buffer, which keeps its memory for
    // the next page. The caller must have closed the text object with ET.
    auto flushPage = [&] {
        const int page = pdf.reserve(), stream = pdf.reserve();
        pageObjs.push_back(page);
        pdf.begin(page);
        pdf.put("<</Type/Page/Parent " + std::to_string(pagesObj) + " 0 R/MediaBox[0 0 595.276 841.89]"
                "/Resources<</Font<</F1 " + std::to_string(fontObj) + " 0 R>>>>/Contents " +
                std::to_string(stream) + " 0 R>>\n");
        pdf.end();
        pdf.stream(stream, "", content, level);
        content.clear();
    };

    long rows = 0;
    int onPage = 0;
    MYSQL_ROW row;
    std::string hex;
    static const char digits[] = "0123456789ABCDEF";
    while ((row = mysql_fetch_row(res))) {
        unsigned long *len = mysql_fetch_lengths(res);
        // A full page is written only when another row arrives, so exactly 50 rows give one page
        // and no empty second one.
        if (onPage == rowsPerPage) { content += "ET\n"; flushPage(); onPage = 0; }
        // Each page starts with a fresh graphics state, so the font has to be chosen again.
        if (onPage == 0) { content += "BT\n/F1 "; num(content, pt); content += " Tf\n"; }
        // PDF coordinates grow upwards from the bottom of the page, so rows are subtracted from
        // the top.
        const double baseline = pageH - margin - onPage * rowH - baselineFromTop;
        for (int i = 0; i < 6; i++) {
            // A NULL cell draws nothing.
            if (!row[i]) continue;
            const auto *s = reinterpret_cast<const unsigned char *>(row[i]);
            size_t n = len[i];
            double width = 0;
            hex.clear();
            for (size_t k = 0; k < n;) {
                uint32_t cp;
                k += size_t(utf8(s + k, n - k, cp));
                const Glyph &g = font.glyph(cp);
                width += g.advance;
                // Identity-H reads two bytes per glyph, so each id is four hex digits: glyph 36
                // becomes 0024.
                hex += digits[(g.gid >> 12) & 15]; hex += digits[(g.gid >> 8) & 15];
                hex += digits[(g.gid >> 4) & 15]; hex += digits[g.gid & 15];
            }
            double tx = x[i] + pad;
            // The advances are thousandths of the font size. A sum of 2000 at 7.5 pt is 15 pt
            // wide, so in the first column the text starts at 28.35 + 39.69 - 2.83 - 15 = 50.2 pt.
            if (right[i]) tx = x[i] + widthMm[i] * mm - pad - width * pt / 1000.0;
            // Tm sets an absolute position, so no cell depends on the one before it.
            content += "1 0 0 1 "; num(content, tx); content += ' '; num(content, baseline);
            content += " Tm<"; content += hex; content += ">Tj\n";
        }
        onPage++;
        rows++;
    }
    // mysql_fetch_row returns null both at the end and on an error; only the error number tells
    // them apart.
    if (mysql_errno(db)) {
        std::fprintf(stderr, "fetch: %s\n", mysql_error(db));
        return 1;
    }
    // Writes the last page, and for an empty result one blank page, so that the document has a
    // page.
    if (onPage > 0 || pageObjs.empty()) {
        if (onPage > 0) content += "ET\n";
        flushPage();
    }
    mysql_free_result(res);
    mysql_close(db);

    // The font: Type0 over a CIDFontType2 subset, widths and a ToUnicode map of the used glyphs.
    const int cidFont = pdf.reserve(), descriptor = pdf.reserve(), file = pdf.reserve(), toUnicode = pdf.reserve();
    std::string widths = "[";
    std::string cmap = "/CIDInit/ProcSet findresource begin 12 dict begin begincmap/CIDSystemInfo<</Registry(Adobe)"
                       "/Ordering(UCS)/Supplement 0>>def/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
                       "1 begincodespacerange<0000><FFFF>endcodespacerange\n";
    std::vector<std::pair<unsigned, uint32_t>> used(font.used().begin(), font.used().end());
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50.
    for (size_t k = 0; k < used.size(); k += 100) {
        const size_t e = std::min(used.size(), k + 100);
        cmap += std::to_string(e - k) + " beginbfchar\n";
        char b[32];
        for (size_t j = k; j < e; ++j) {
            std::snprintf(b, sizeof b, "<%04X><%04X>\n", used[j].first, used[j].second & 0xffff);
            cmap += b;
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    for (auto &[gid, cp] : used) {
        // In the /W array a glyph id is followed by its widths in brackets: glyph 36 with advance
        // 600 is written 36[600].
        widths += std::to_string(gid) + "[";
        num(widths, font.glyph(cp).advance);
        widths += "]";
    }
    widths += "]";
    const std::string sub = font.subset();
    // /Length1 is the size of the font before compression, while /Length is the size after it.
    pdf.stream(file, "/Length1 " + std::to_string(sub.size()), sub, level);
    pdf.stream(toUnicode, "", cmap, level);
    pdf.begin(descriptor);
    // Six letters and a plus sign before the name mark a subset font. The same name has to stand
    // in the descriptor, the CIDFont and the Type0 font.
    std::string d = "<</Type/FontDescriptor/FontName/AAAAAA+DejaVuSans/Flags 32/FontBBox[-1021 -463 1793 1232]"
                    "/ItalicAngle 0/Ascent ";
    num(d, font.ascent());
    d += "/Descent ";
    num(d, font.descent());
    d += "/CapHeight 729/StemV 80/FontFile2 " + std::to_string(file) + " 0 R>>\n";
    pdf.put(d);
    pdf.end();
    pdf.begin(cidFont);
    // The identity map holds because the subset kept its glyph ids: the code in a page stream, the
    // CID and the glyph id are one number.
    pdf.put("<</Type/Font/Subtype/CIDFontType2/BaseFont/AAAAAA+DejaVuSans/CIDSystemInfo<</Registry(Adobe)"
            "/Ordering(Identity)/Supplement 0>>/FontDescriptor " + std::to_string(descriptor) +
            " 0 R/CIDToGIDMap/Identity/W" + widths + ">>\n");
    pdf.end();
    pdf.begin(fontObj);
    pdf.put("<</Type/Font/Subtype/Type0/BaseFont/AAAAAA+DejaVuSans/Encoding/Identity-H/DescendantFonts[" +
            std::to_string(cidFont) + " 0 R]/ToUnicode " + std::to_string(toUnicode) + " 0 R>>\n");
    pdf.end();
    pdf.begin(pagesObj);
    // The page tree can be written only now, when the page count and all the page numbers are
    // known.
    std::string kids = "<</Type/Pages/Count " + std::to_string(pageObjs.size()) + "/Kids[";
    for (int p : pageObjs) kids += std::to_string(p) + " 0 R ";
    kids += "]>>\n";
    pdf.put(kids);
    pdf.end();
    pdf.begin(catalog);
    pdf.put("<</Type/Catalog/Pages " + std::to_string(pagesObj) + " 0 R>>\n");
    pdf.end();
    pdf.finish(catalog);
    std::printf("rows=%ld pages=%zu\n", rows, pageObjs.size());
    return 0;
}

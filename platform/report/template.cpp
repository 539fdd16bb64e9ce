/*
 * Finds a report template by name, reads its JSON and turns it into a checked TemplateDef.
 * loadTemplate reads the file's text and passes it to parseTemplate, which parses it and lets a
 * Reader walk the tree from read() downwards; findTemplateFile is a separate step that gives a
 * path to load. The Reader holds just the path, for its messages, and passes a growing "place"
 * text down so that an error names the section and item at fault. Groups and subreports are read
 * before sections, because sections refer to them by index. Failed checks and JSON errors alike
 * reach the caller as ReportError.
 */
#include "platform/report/template.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/report/report_error.h"
#include "platform/vb/strings.h"

namespace tds::report {

namespace {

using nlohmann::json;

// Removes ".rpt" wherever it occurs in the name, in upper or lower case, not just at the end:
// "Pay.RPT.rpt" gives "Pay" and "Pay.rpt.old" gives "Pay.old".
std::string withoutRptEndings(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (i + 4 <= name.size() &&
            vb::EqualsIgnoreCase(std::string_view(name).substr(i, 4), ".rpt")) {
            i += 4;
        } else {
            out += name[i++];
        }
    }
    return out;
}

// Reads a template's JSON with the file's name and the place in every message.
class Reader {
  public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    // Being noreturn, it lets callers use a value right after the check without an else branch. A
    // message reads like: Report template "a.rpt": section 2 (detail), item 3: "value" is missing.
    [[noreturn]] void fail(const std::string& place, const std::string& what) const {
        throw ReportError("Report template \"" + path_ + "\": " + place + ": " + what);
    }
    // For required keys. The result refers into the parsed document and is valid only as long as
    // that document lives.
    const json& member(const json& obj, const char* key, const std::string& place) const {
        if (!obj.is_object() || !obj.contains(key))
            fail(place, std::string("\"") + key + "\" is missing");
        return obj.at(key);
    }
    // Only a missing key gives the default; a key that is present with null or a quoted number
    // fails. contains() is false for a value that is not an object, so such a value acts here, and
    // in text() and flag(), as if it had no keys.
    double number(const json& obj, const char* key, const std::string& place, double def) const {
        if (!obj.contains(key)) return def;
        const json& v = obj.at(key);
        if (!v.is_number()) fail(place, std::string("\"") + key + "\" must be a number");
        return v.get<double>();
    }
    std::string text(const json& obj, const char* key, const std::string& place,
                     const std::string& def = {}) const {
        if (!obj.contains(key)) return def;
        const json& v = obj.at(key);
        if (!v.is_string()) fail(place, std::string("\"") + key + "\" must be a text");
        return v.get<std::string>();
    }
    bool flag(const json& obj, const char* key, const std::string& place) const {
        if (!obj.contains(key)) return false;
        const json& v = obj.at(key);
        if (!v.is_boolean()) fail(place, std::string("\"") + key + "\" must be true or false");
        return v.get<bool>();
    }
    // A missing key passes an empty text to the parser. Callers for whom the formula is required
    // test empty() on the result themselves.
    Formula formula(const json& obj, const char* key, const std::string& place) const {
        std::string t = text(obj, key, place);
        return Formula::parse(t, "Report template \"" + path_ + "\": " + place + ", " + key);
    }
    // A missing key gives an empty list. The JSON library keeps object keys sorted, so the pairs
    // come in key order and not in the order of the file.
    std::vector<std::pair<std::string, std::string>> pairs(const json& obj, const char* key,
                                                           const std::string& place) const {
        std::vector<std::pair<std::string, std::string>> out;
        if (!obj.contains(key)) return out;
        const json& v = obj.at(key);
        if (!v.is_object()) fail(place, std::string("\"") + key + "\" must be an object");
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it.value().is_string())
                fail(place + ", " + key + "." + it.key(), "must be a text");
            out.emplace_back(it.key(), it.value().get<std::string>());
        }
        return out;
    }

    // "source" is required, while "sort" and "links" may be absent and then stay empty. The sort
    // fields keep the order of the list.
    DataDef data(const json& obj, const std::string& place) const {
        DataDef d;
        d.source = text(obj, "source", place);
        if (d.source.empty()) fail(place, "\"source\" is missing");
        if (obj.contains("sort")) {
            const json& s = obj.at("sort");
            if (!s.is_array()) fail(place, "\"sort\" must be a list of field names");
            for (const json& f : s) {
                if (!f.is_string()) fail(place + ", sort", "must be a list of field names");
                d.sort.push_back(f.get<std::string>());
            }
        }
        if (obj.contains("links")) {
            int i = 0;
            for (const json& l : obj.at("links")) {
                std::string lp = place + ", link " + std::to_string(++i);
                LinkDef link;
                link.table = text(l, "table", lp);
                if (link.table.empty()) fail(lp, "\"table\" is missing");
                link.on = pairs(l, "on", lp);
                // A link must match on at least one pair of fields; a missing "on" and an empty
                // one are refused alike.
                if (link.on.empty()) fail(lp, "\"on\" names no fields");
                d.links.push_back(std::move(link));
            }
        }
        return d;
    }

    FontSpec font(const json& obj, const std::string& place) const {
        FontSpec f;
        if (!obj.contains("font")) return f;
        const json& v = obj.at("font");
        // Without a "font" object the defaults of FontSpec stand; with one that gives no size, the
        // size is 9. Sizes above 0 up to and including 72 are accepted.
        f.size = number(v, "size", place + ", font", 9);
        if (f.size <= 0 || f.size > 72) fail(place + ", font", "size out of range");
        f.bold = flag(v, "bold", place + ", font");
        f.italic = flag(v, "italic", place + ", font");
        return f;
    }

    ItemDef item(const json& obj, const std::string& place) const {
        ItemDef it;
        // The place is kept in the item because subreport() and section() check items again after
        // they are read and need it for their messages.
        it.place = place;
        std::string type = text(obj, "type", place);
        if (type == "text") {
            it.kind = ItemDef::Text;
            it.text = text(obj, "text", place);
        } else if (type == "field") {
            it.kind = ItemDef::Field;
            it.value = formula(obj, "value", place);
            // A field has nothing to show without a formula, so an empty one is refused here
            // rather than when the report runs.
            if (it.value.empty()) fail(place, "\"value\" is missing");
            it.format = text(obj, "format", place);
            if (!it.format.empty() && it.format != "amount" && it.format != "amount0")
                fail(place, "unknown format \"" + it.format + "\"");
            it.mark = flag(obj, "mark", place);
        } else if (type == "line") {
            it.kind = ItemDef::Line;
        } else if (type == "box") {
            it.kind = ItemDef::Box;
            std::string fill = text(obj, "fill", place);
            if (!fill.empty()) {
                // The shape is checked before the conversion because std::stoul would accept a
                // partly valid text, and its own exceptions are not JSON errors that parseTemplate
                // turns into a ReportError. "#FF8000" becomes 0xFF8000.
                if (fill.size() != 7 || fill[0] != '#' ||
                    !std::all_of(fill.begin() + 1, fill.end(),
                                 [](unsigned char c) { return std::isxdigit(c) != 0; }))
                    fail(place, "\"fill\" must be #RRGGBB");
                it.fill = static_cast<unsigned>(std::stoul(fill.substr(1), nullptr, 16));
            }
        } else if (type == "subreport") {
            it.kind = ItemDef::Subreport;
            // Only the name is kept here; section() later looks it up and sets the index in
            // it.subreport.
            it.text = text(obj, "name", place);
        } else {
            fail(place, "unknown item type \"" + type + "\"");
        }
        it.x = number(obj, "x", place, 0);
        it.y = number(obj, "y", place, 0);
        it.w = number(obj, "w", place, 0);
        // A line without "h" gets height 0, so it runs flat across its width; other kinds default
        // to 240.
        it.h = number(obj, "h", place, it.kind == ItemDef::Line ? 0 : 240);
        it.font = font(obj, place);
        std::string align = text(obj, "align", place, "left");
        if (align == "left") {
            it.align = Align::Left;
        } else if (align == "center") {
            it.align = Align::Center;
        } else if (align == "right") {
            it.align = Align::Right;
        } else {
            fail(place, "unknown alignment \"" + align + "\"");
        }
        it.canGrow = flag(obj, "canGrow", place);
        if (it.canGrow && it.kind != ItemDef::Text && it.kind != ItemDef::Field)
            fail(place, "only a text or a field can grow");
        it.keepWithPrevious = flag(obj, "keepWithPrevious", place);
        it.caption = flag(obj, "caption", place);
        it.visibleIf = formula(obj, "visibleIf", place);
        it.boldIf = formula(obj, "boldIf", place);
        // "width" is the thickness of the stroke, 10 by default, and is a different key from "w",
        // the extent of the item.
        it.lineWidth = number(obj, "width", place, 10);
        return it;
    }

    std::vector<ItemDef> items(const json& obj, const std::string& place) const {
        std::vector<ItemDef> out;
        if (!obj.contains("items")) return out;
        const json& list = obj.at("items");
        if (!list.is_array()) fail(place, "\"items\" must be a list");
        int i = 0;
        // Items are numbered from 1 in messages, in the order of the list.
        for (const json& v : list) out.push_back(item(v, place + ", item " + std::to_string(++i)));
        return out;
    }

    // A range [top, bottom) of a section's designed places.
    std::pair<double, double> range(const json& obj, const std::string& place,
                                    const SectionDef& sec) const {
        // These two calls are made only for their failure: number() would quietly take 0 for a
        // missing key.
        member(obj, "top", place);
        member(obj, "bottom", place);
        const double top = number(obj, "top", place, 0), bottom = number(obj, "bottom", place, 0);
        // The range may touch both edges of the section but not be empty. In a section of height
        // 500, 0 to 500 passes, while 200 to 200 and 400 to 501 fail.
        if (top < 0 || bottom <= top || bottom > sec.height)
            fail(place, "must run down from \"top\" to a lower \"bottom\" within the section");
        return {top, bottom};
    }

    // Needs sec.place and sec.height to be set already, as range() checks against the height.
    // Blocks keep the order of the list, and each is checked on its own.
    std::vector<BlockDef> blocks(const json& s, const SectionDef& sec) const {
        std::vector<BlockDef> out;
        if (!s.contains("blocks")) return out;
        const json& list = s.at("blocks");
        if (!list.is_array()) fail(sec.place, "\"blocks\" must be a list");
        for (const json& b : list) {
            // Every block that passes is appended, so the size plus 1 is the number of the current
            // block, counted from 1.
            const std::string place = sec.place + ", block " + std::to_string(out.size() + 1);
            if (!b.is_object()) fail(place, "must be an object with \"top\" and \"bottom\"");
            const auto [top, bottom] = range(b, place, sec);
            out.push_back({top, bottom});
        }
        return out;
    }

    // No value means the section has no column headings. Like blocks(), it relies on the section's
    // height being read first.
    std::optional<ColumnHeadingsDef> columnHeadings(const json& s, const SectionDef& sec) const {
        if (!s.contains("columnHeadings")) return std::nullopt;
        const std::string place = sec.place + ", columnHeadings";
        const json& h = s.at("columnHeadings");
        if (!h.is_object()) fail(place, "must be an object with \"top\" and \"bottom\"");
        const auto [top, bottom] = range(h, place, sec);
        // The rows end at the bottom of the section unless "rowsEnd" says otherwise. With height
        // 600 and headings from 0 to 200 the default is 600; headings that reach 600 themselves
        // leave no room for rows and fail the next check.
        ColumnHeadingsDef d{top, bottom, number(h, "rowsEnd", place, sec.height)};
        if (d.rowsEnd <= bottom || d.rowsEnd > sec.height)
            fail(place, "\"rowsEnd\" must lie below the headings within the section");
        return d;
    }

    // The page's size and the template's own margins.
    void page(const json& root, TemplateDef& t) const {
        if (!root.contains("page")) return;
        const json& p = root.at("page");
        // The values already in the TemplateDef serve as defaults, so a template may give just the
        // sizes or margins it changes.
        t.pageWidth = number(p, "width", "page", t.pageWidth);
        t.pageHeight = number(p, "height", "page", t.pageHeight);
        if (p.contains("margins")) {
            const json& m = p.at("margins");
            t.marginTop = number(m, "top", "page margins", t.marginTop);
            t.marginLeft = number(m, "left", "page margins", t.marginLeft);
            t.marginBottom = number(m, "bottom", "page margins", t.marginBottom);
            t.marginRight = number(m, "right", "page margins", t.marginRight);
        }
        if (t.pageWidth < 1440 || t.pageHeight < 1440) fail("page", "page too small");
    }

    std::vector<GroupDef> groups(const json& root) const {
        std::vector<GroupDef> out;
        if (!root.contains("groups")) return out;
        int i = 0;
        for (const json& g : root.at("groups")) {
            // Messages count groups from 1, but a section's "group" key counts from 0: "group 1"
            // in a message is the one a section names as 0.
            std::string gp = "group " + std::to_string(++i);
            GroupDef gd;
            gd.by = formula(g, "by", gp);
            if (gd.by.empty()) fail(gp, "\"by\" is missing");
            gd.newPagePerGroup = flag(g, "newPagePerGroup", gp);
            gd.repeatHeader = flag(g, "repeatHeader", gp);
            gd.pageNumbersPerGroup = flag(g, "pageNumbersPerGroup", gp);
            // The first group in the list is the outermost, so the flag is accepted only while the
            // list is still empty.
            if (gd.pageNumbersPerGroup && !out.empty())
                fail(gp, "only the outermost group numbers its pages");
            out.push_back(std::move(gd));
        }
        return out;
    }

    SubreportDef subreport(const json& s) const {
        SubreportDef sd;
        sd.name = text(s, "name", "subreport");
        std::string sp = "subreport " + sd.name;
        // The name is required because it is the only way a section's item can refer to the
        // subreport.
        if (sd.name.empty()) fail("subreport", "\"name\" is missing");
        sd.data = data(member(s, "data", sp), sp + ", data");
        sd.link = pairs(s, "link", sp);
        sd.rowHeight = number(s, "rowHeight", sp, 240);
        // Each row needs a real height, so 0 is refused here, whereas a header may have height 0.
        if (sd.rowHeight <= 0) fail(sp, "\"rowHeight\" must be above 0");
        sd.items = items(s, sp);
        // Checked before the header is read, since captions are allowed there and refused among
        // the row items.
        for (const ItemDef& it : sd.items)
            if (it.caption) fail(it.place, "only a subreport's header holds a caption");
        if (s.contains("header")) {
            const json& h = s.at("header");
            sd.headerHeight = number(h, "height", sp + ", header", 0);
            if (sd.headerHeight < 0) fail(sp + ", header", "negative height");
            sd.header = items(h, sp + ", header");
        }
        // Subreports go one level deep. section() binds only the items of sections, so a nested
        // one, in the rows or in the header, would never get its index.
        for (const auto* list : {&sd.items, &sd.header})
            for (const ItemDef& it : *list)
                if (it.kind == ItemDef::Subreport)
                    fail(it.place, "a subreport cannot hold another subreport");
        return sd;
    }

    std::vector<SubreportDef> subreports(const json& root) const {
        std::vector<SubreportDef> out;
        // The order of the list is kept, because items refer to a subreport by its position here.
        if (root.contains("subreports"))
            for (const json& s : root.at("subreports")) out.push_back(subreport(s));
        return out;
    }

    // The `index`-th section (from 1), its subreport items bound to the
    // template's subreports.
    SectionDef section(const json& s, int index, const TemplateDef& t) const {
        static const std::pair<const char*, SectionKind> kinds[] = {
            {"reportHeader", SectionKind::ReportHeader},
            {"pageHeader", SectionKind::PageHeader},
            {"groupHeader", SectionKind::GroupHeader},
            {"detail", SectionKind::Detail},
            {"groupFooter", SectionKind::GroupFooter},
            {"reportFooter", SectionKind::ReportFooter},
            {"pageFooter", SectionKind::PageFooter}};
        SectionDef sd;
        // A missing "kind" gives an empty text, which matches none of the kinds and is reported as
        // unknown.
        std::string kind = text(s, "kind", "section " + std::to_string(index));
        sd.place = "section " + std::to_string(index) + " (" + kind + ")";
        bool known = false;
        for (const auto& [n, k] : kinds)
            if (kind == n) sd.kind = k, known = true;
        if (!known) fail(sd.place, "unknown section kind");
        if (sd.kind == SectionKind::GroupHeader || sd.kind == SectionKind::GroupFooter) {
            // A missing "group" means 0, the outermost group, and a fraction is cut off, so 1.9
            // becomes 1. With no groups in the template even 0 is out of range, so a group section
            // then always fails.
            sd.group = static_cast<int>(number(s, "group", sd.place, 0));
            if (sd.group < 0 || sd.group >= static_cast<int>(t.groups.size()))
                fail(sd.place, "names a group the template does not have");
        }
        // The height has to be known before blocks() and columnHeadings() run below, since they
        // check their ranges against it.
        sd.height = number(s, "height", sd.place, 0);
        if (sd.height < 0) fail(sd.place, "negative height");
        sd.suppressIf = formula(s, "suppressIf", sd.place);
        sd.keepWithPrevious = formula(s, "keepWithPrevious", sd.place);
        // An absent formula is fine for any kind of section; only one that is really given is
        // refused outside a detail.
        if (!sd.keepWithPrevious.empty() && sd.kind != SectionKind::Detail)
            fail(sd.place, "only a detail section keeps with the record before");
        sd.newPageAfter = flag(s, "newPageAfter", sd.place);
        sd.items = items(s, sd.place);
        for (const ItemDef& it : sd.items)
            if (it.caption) fail(it.place, "only a subreport's header holds a caption");
        sd.blocks = blocks(s, sd);
        sd.columnHeadings = columnHeadings(s, sd);
        for (ItemDef& it : sd.items) {
            if (it.kind != ItemDef::Subreport) continue;
            // Names match without regard to case. The loop does not stop at a match, so of two
            // subreports with the same name the later one is used. The check below depends on the
            // index being negative until a match is found.
            for (std::size_t k = 0; k < t.subreports.size(); ++k)
                if (vb::EqualsIgnoreCase(t.subreports[k].name, it.text))
                    it.subreport = static_cast<int>(k);
            if (it.subreport < 0) fail(it.place, "unknown subreport \"" + it.text + "\"");
        }
        return sd;
    }

    TemplateDef read(const json& root) const {
        if (!root.is_object()) fail("top", "not a template object");
        TemplateDef t;
        t.path = path_;
        page(root, t);
        // "data" and "sections" are the two required members; the others may be left out and then
        // keep their defaults or stay empty.
        t.data = data(member(root, "data", "top"), "data");
        t.formulas = pairs(root, "formulas", "formulas");
        t.selection = text(root, "selection", "selection");
        t.groups = groups(root);
        t.subreports = subreports(root);
        const json& sections = member(root, "sections", "top");
        if (!sections.is_array()) fail("sections", "must be a list");
        int i = 0;
        // Sections come last because section() reads t.groups and t.subreports, which must be
        // complete by now.
        for (const json& s : sections) t.sections.push_back(section(s, ++i, t));
        return t;
    }

  private:
    std::string path_;
};

}  // namespace

// The exact spelling is tried first, and only then is the folder searched without regard to case.
// Asking for "Pay.RPT" looks for "Pay.rpt" and may return "PAY.rpt", spelled as in the folder. An
// empty folder means the current directory.
std::string findTemplateFile(const std::string& folder, const std::string& name) {
    std::string wanted = withoutRptEndings(name) + ".rpt";
    std::string dir = folder.empty() ? "." : folder;
    std::string exact = dir + "/" + wanted;
    if (std::ifstream(exact).good()) return exact;
    std::string found;
    // A folder that cannot be opened leaves found empty and ends in the same "was not found" error
    // as a missing file.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (vb::EqualsIgnoreCase(e->d_name, wanted)) {
                found = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
    }
    if (found.empty()) throw ReportError("Report template \"" + exact + "\" was not found");
    return found;
}

TemplateDef parseTemplate(const std::string& jsonText, const std::string& path) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        throw ReportError("Report template \"" + path + "\" is not a valid template: " + e.what());
    }
    // This second guard covers JSON errors raised while the tree is read, after the syntax was
    // accepted. The Reader's own ReportError passes through unchanged, with its more exact place.
    try {
        return Reader(path).read(root);
    } catch (const json::exception& e) {
        throw ReportError("Report template \"" + path + "\" is not a valid template: " + e.what());
    }
}

TemplateDef loadTemplate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReportError("Report template \"" + path + "\" cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ReportError("Report template \"" + path + "\" cannot be read");
    // An empty file gives an empty text, which is not valid JSON, so it is reported as not a valid
    // template.
    return parseTemplate(text.str(), path);
}

}  // namespace tds::report

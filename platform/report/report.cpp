#include "platform/report/report.h"

#include <algorithm>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/report/report_error.h"
#include "platform/report/report_state.h"
#include "platform/vb/strings.h"

namespace tds::report {

// ---- small parts of the public objects -------------------------------------

std::string DatabaseTable::Location() const {
    return database_ ? database_->Name() : "";
}

void DatabaseTable::Location(std::shared_ptr<db::Database> database) {
    database_ = std::move(database);
    if (owner_) owner_->invalidate();
}

void FormulaField::Text(const std::string& formulaText) {
    formula_ = Formula::parse(formulaText, owner_->where("formula " + name_));
    owner_->invalidate();
}

void FormulaField::Value(const vb::Variant& value) {
    formula_ = Formula::constant(value);
    owner_->invalidate();
}

int Section::Group() const {
    return owner_->def.sections[index_].group;
}

bool Section::NewPageAfter() const {
    return owner_->def.sections[index_].newPageAfter;
}

void Section::NewPageAfter(bool on) {
    owner_->def.sections[index_].newPageAfter = on;
    owner_->invalidate();
}

// ---- the report ------------------------------------------------------------

Report::Report() : s_(std::make_unique<ReportState>()) {}
Report::~Report() = default;

std::unique_ptr<Report> Report::open(const std::string& templatePath) {
    return fromTemplate(loadTemplate(templatePath));
}

std::unique_ptr<Report> Report::fromTemplate(TemplateDef def) {
    std::unique_ptr<Report> r(new Report());
    ReportState& s = *r->s_;
    s.def = std::move(def);
    s.margins[0] = std::lround(s.def.marginTop);
    s.margins[1] = std::lround(s.def.marginLeft);
    s.margins[2] = std::lround(s.def.marginBottom);
    s.margins[3] = std::lround(s.def.marginRight);
    auto addTable = [&](std::vector<DatabaseTable>& list, const std::string& name) {
        DatabaseTable t;
        t.name_ = name;
        t.owner_ = &s;
        list.push_back(std::move(t));
    };
    addTable(s.tables, s.def.data.source);
    for (const LinkDef& l : s.def.data.links) addTable(s.tables, l.table);
    s.subreports.reserve(s.def.subreports.size());
    for (const SubreportDef& sd : s.def.subreports) {
        Subreport sub;
        sub.name_ = sd.name;
        addTable(sub.tables_, sd.data.source);
        s.subreports.push_back(std::move(sub));
    }
    for (std::size_t i = 0; i < s.def.sections.size(); ++i) {
        Section sec;
        sec.kind_ = s.def.sections[i].kind;
        sec.index_ = static_cast<int>(i);
        sec.owner_ = &s;
        for (const ItemDef& it : s.def.sections[i].items) {
            ReportObject o;
            switch (it.kind) {
                case ItemDef::Field:
                    o.kind_ = kFieldObject;
                    break;
                case ItemDef::Text:
                    o.kind_ = kTextObject;
                    break;
                case ItemDef::Line:
                    o.kind_ = kLineObject;
                    break;
                case ItemDef::Box:
                    o.kind_ = kBoxObject;
                    break;
                case ItemDef::Subreport:
                    o.kind_ = kSubreportObject;
                    o.subreport_ = &s.subreports[it.subreport];
                    break;
            }
            sec.objects_.push_back(o);
        }
        s.sections.push_back(std::move(sec));
    }
    for (const auto& [name, text] : s.def.formulas) {
        FormulaField f;
        f.name_ = name;
        f.owner_ = &s;
        f.formula_ = Formula::parse(text, s.where("formula " + name));
        s.formulas.push_back(std::move(f));
    }
    if (!s.def.selection.empty()) r->RecordSelectionFormula(s.def.selection);
    return r;
}

const std::string& Report::Path() const {
    return s_->def.path;
}
std::vector<Section>& Report::Sections() {
    return s_->sections;
}
std::vector<DatabaseTable>& Report::Tables() {
    return s_->tables;
}
std::vector<Subreport>& Report::Subreports() {
    return s_->subreports;
}

FormulaField* Report::FormulaFieldByName(const std::string& name) {
    for (FormulaField& f : s_->formulas)
        if (vb::EqualsIgnoreCase(f.name_, name)) return &f;
    return nullptr;
}

const std::string& Report::RecordSelectionFormula() const {
    return s_->selectionText;
}

void Report::RecordSelectionFormula(const std::string& formulaText) {
    Formula f = Formula::parse(formulaText, s_->where("record selection"));
    s_->selection = std::move(f);
    s_->selectionText = formulaText;
    s_->invalidate();
}

const std::string& Report::PrinterName() const {
    return s_->printerName;
}
void Report::PrinterName(std::string name) {
    s_->printerName = std::move(name);
}

long Report::TopMargin() const {
    return s_->margins[0];
}
long Report::LeftMargin() const {
    return s_->margins[1];
}
long Report::BottomMargin() const {
    return s_->margins[2];
}
long Report::RightMargin() const {
    return s_->margins[3];
}
void Report::TopMargin(long v) {
    s_->setMargin(0, v);
}
void Report::LeftMargin(long v) {
    s_->setMargin(1, v);
}
void Report::BottomMargin(long v) {
    s_->setMargin(2, v);
}
void Report::RightMargin(long v) {
    s_->setMargin(3, v);
}

double Report::PageWidth() const {
    return s_->def.pageWidth;
}
double Report::PageHeight() const {
    return s_->def.pageHeight;
}

void Report::DiscardSavedData() {
    s_->invalidate();
}

long Report::PageCount() {
    s_->ensureLayout();
    return static_cast<long>(s_->pages.size());
}

const Page& Report::page(long number) {
    s_->ensureLayout();
    if (number < 1 || number > static_cast<long>(s_->pages.size()))
        throw ReportError(s_->where("page " + std::to_string(number)) + ": no such page");
    return s_->pages[number - 1];
}

std::vector<PageRange> Report::GroupPages() {
    s_->ensureLayout();
    return s_->groupRanges;
}

void Report::Export(ExportFormat format, long firstPage, long lastPage, const std::string& path) {
    s_->ensureLayout();
    long count = static_cast<long>(s_->pages.size());
    if (firstPage < 1 || lastPage < firstPage || lastPage > count)
        throw ReportError(s_->where("export") + ": pages " + std::to_string(firstPage) + " to " +
                          std::to_string(lastPage) + " of " + std::to_string(count));
    std::vector<const Page*> pages;
    for (long n = firstPage; n <= lastPage; ++n) pages.push_back(&s_->pages[n - 1]);
    if (format == ExportFormat::Pdf) {
        writePdf(pages, s_->def.pageWidth, s_->def.pageHeight, path, s_->def.path);
    } else {
        writeRtf(pages, s_->def.pageWidth, s_->def.pageHeight, s_->margins, path, s_->def.path);
    }
}

void Report::RenderPng(long pageNumber, const std::string& path, double dpi) {
    const Page& p = page(pageNumber);
    writePng(p, s_->def.pageWidth, s_->def.pageHeight, dpi, path, s_->def.path);
}

}  // namespace tds::report

#pragma once
// The inside of a Report: the template, the objects handed out to callers, the
// records read for a layout and the pages made from them. Not for callers.
#include <cmath>
#include <string>
#include <vector>

#include "platform/report/report.h"

namespace tds::report {

// The records of one table or stored query, read once per layout.
struct TableData {
    std::vector<std::string> columns;
    std::vector<std::vector<vb::Variant>> rows;
    int column(const std::string& name) const;  // -1 when absent
};

struct ReportState {
    TemplateDef def;
    std::vector<DatabaseTable> tables;  // [0] the main table, then the links
    std::vector<Subreport> subreports;
    std::vector<Section> sections;
    std::vector<FormulaField> formulas;
    std::string selectionText;
    Formula selection;
    long margins[4] = {0, 0, 0, 0};  // top, left, bottom, right
    std::string printerName;

    bool dirty = true;
    std::vector<Page> pages;
    std::vector<PageRange> groupRanges;

    void invalidate() { dirty = true; }
    void setMargin(int which, long twips) {
        if (margins[which] != twips) {
            margins[which] = twips;
            invalidate();
        }
    }
    // "Report template "<path>": <place>"
    std::string where(const std::string& place) const {
        return "Report template \"" + def.path + "\": " + place;
    }
    void ensureLayout();
};

// Writers (render.cpp, rtf_writer.cpp). Each raises ReportError naming the
// template when the file cannot be written.
void writePdf(const std::vector<const Page*>& pages, double pageWidth, double pageHeight,
              const std::string& path, const std::string& templatePath);
void writePng(const Page& page, double pageWidth, double pageHeight, double dpi,
              const std::string& path, const std::string& templatePath);
void writeRtf(const std::vector<const Page*>& pages, double pageWidth, double pageHeight,
              const long margins[4], const std::string& path, const std::string& templatePath);

}  // namespace tds::report

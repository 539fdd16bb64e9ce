// The report engine on a realistic load: the projection report of 1,000
// employees (one page group each) laid out and written to one PDF, timed on
// one core, with pages per second for each template. The templates print
// "Page n of m", so the pages are counted first (a pass that keeps no page),
// then laid out again and written.
//
//   bench_report [employees] [--out <folder>]   (keeps the PDFs in <folder>)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/db/database.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "platform/vb/date.h"
#include "schema/report_sample.h"
#include "schema/schema.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int employees = 1000;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else {
            employees = std::atoi(argv[i]);
        }
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-report-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    std::filesystem::path dir(pattern);
    int status = 0;
    try {
        auto temp = tds::schema::createTempDatabase((dir / "temp.db").string(), "20162017");
        auto fillStart = Clock::now();
        tds::schema::fillProjectionSample(*temp, employees);
        std::printf("sample of %d employees written in %.2f s\n", employees, seconds(fillStart));
        for (const char* name : {"rptPROJECTION1", "rptPROJECTION2", "rptTDSComputation"}) {
            auto start = Clock::now();
            auto report =
                tds::report::Report::open(tds::report::findTemplateFile(TDS_TEMPLATE_DIR, name));
            for (auto& t : report->Tables()) t.Location(temp);
            for (auto& s : report->Subreports())
                for (auto& t : s.Tables()) t.Location(temp);
            report->FormulaFieldByName("EMPNAME")->Value("Kestrel Engineering Works Pvt Ltd");
            report->FormulaFieldByName("Address")->Value(
                "14 Industrial Estate, Bhosari, Pune 411026");
            report->FormulaFieldByName("Title")->Value("TDS Projection");
            report->FormulaFieldByName("dateofrev")->Value(tds::vb::DateSerial(2016, 1, 15));
            report->FormulaFieldByName("fy")->Value("2015 - 2016");
            report->FormulaFieldByName("ay")->Value("2016 - 2017");
            long pages = report->PageCount();
            double laidOut = seconds(start);
            std::string pdf =
                ((keep.empty() ? dir : std::filesystem::path(keep)) / (std::string(name) + ".pdf"))
                    .string();
            report->Export(tds::report::ExportFormat::Pdf, 1, pages, pdf);
            double total = seconds(start);
            std::printf(
                "%-18s %5ld pages  counted %.2f s  counted+PDF %.2f s  %.0f pages/s  (%.1f MB)\n",
                name, pages, laidOut, total, pages / total, std::filesystem::file_size(pdf) / 1e6);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}

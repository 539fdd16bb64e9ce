// Report templates are files in the report folder that people edit and copy
// around, and formula texts reach the engine from templates and callers: any
// byte sequence must either read or be refused with a ReportError, and a
// formula that reads must evaluate without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/report/formula.h"
#include "platform/report/report_error.h"
#include "platform/report/template.h"

using namespace tds::report;

namespace {

struct NoRecord : FormulaScope {
    tds::vb::Variant fieldValue(int) const override { return tds::vb::null; }
    tds::vb::Variant formulaValue(int) const override { return tds::vb::null; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)parseTemplate(text, "fuzz.rpt");
    } catch (const ReportError&) {
    }
    try {
        Formula f = Formula::parse(text, "fuzz");
        FormulaBinder binder;
        binder.field = [](const std::string&, const std::string&) { return 0; };
        binder.formula = [](const std::string&) { return 0; };
        f.bind(binder, "fuzz");
        if (f.formulaRefs().empty()) (void)formulaText(f.evaluate(NoRecord{}));
    } catch (const ReportError&) {
    } catch (const tds::vb::VbError&) {
    }
    return 0;
}

// kestrum-xls-read <file>: reads an Excel 97-2003 workbook and writes what
// it holds (or why it was refused) to its output, for the component that
// started it. The component reads every workbook through this program, so
// that a damaged file can lead the reading library astray only here.
#include <unistd.h>

#include "platform/xls/xls_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    return tds::xls::XlsWorkbook::readForCaller(argv[1], STDOUT_FILENO);
}

// The export for digital signing on real databases and the real templates,
// read back with pdftotext as a person would.
#include "certificates/certificate_export.h"

#include <sys/stat.h>

#include <filesystem>

#include "certificates/certificate_fixture_test.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "platform/os/files.h"
#include "testing/read_back.h"

namespace tds::certificates_test {
namespace {

namespace fs = std::filesystem;

TEST(CertificateFileNames, OneSanitiserKeepsEveryNameInsideTheFolder) {
    struct Case {
        const char* pan;
        const char* id;
        const char* first;
        const char* middle;
        const char* last;
        int section;
        const char* name;
    } cases[] = {
        {"ABCDE1234F", "E001", "First", "Middle", "Last", kForm16Section,
         "ABCDE1234F_E001-First Middle Last_Form16"},
        {"ABCDE1234F", "E001", "First", "", "Last", kForm12BASection,
         "ABCDE1234F_E001-First  Last_Form12BA"},
        {"", "E2", "Sean", "", "O/Brien", kForm16Section, "_E2-Sean  OBrien_Form16"},
        {"", "E3", "A:B*C?", "<x>", "Q|R", kForm16Section, "_E3-ABC x QR_Form16"},
        {"", "E4", "Sean", "", "O'Brien", kForm16Section, "_E4-Sean  O'Brien_Form16"},
        {"", "E5", "Sean", "", "O''Brien", kForm16Section, "_E5-Sean  OBrien_Form16"},
        {"../..", "../E6", "a\r\nb", "\t", "c\\d", kForm16Section, "_E6-ab  cd_Form16"},
        {"..", "E7", "", "", "", kForm16Section, "_E7-  _Form16"},
        // A comma would add a field to the file's line of DigitalSignEmail.txt.
        {"AB,CDE1234F", "E8", "Rao,", "", "Kapoor, Jr", kForm16Section,
         "ABCDE1234F_E8-Rao  Kapoor Jr_Form16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(certificateFileName(c.pan, c.id, c.first, c.middle, c.last, c.section), c.name)
            << c.id;
    EXPECT_EQ(sanitiseCertificateFileName(std::string("a\0b", 3)), "ab");
    EXPECT_EQ(sanitiseCertificateFileName(". .hidden"), "hidden");
    // A very long name is cut at a character boundary, the suffix kept.
    const std::string name =
        certificateFileName("P", std::string(300, 'x') + "\u00e9", "", "", "", kForm16Section);
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 7), "_Form16");
    const std::string longPan =
        certificateFileName(std::string(400, 'P'), "E1", "", "", "", kForm12BASection);
    EXPECT_LE(longPan.size(), 200u);
    EXPECT_EQ(longPan.substr(longPan.size() - 9), "_Form12BA");
}

TEST(CertificateFileNames, DefaultFolderIsUnderTheHomeFolder) {
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    setenv("HOME", "/home/asha/", 1);
    EXPECT_EQ(defaultCertificateExportFolder(), "/home/asha/Qelvartds/TolvanaForm16");
    if (old)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

class CertificateExportTest : public CertificateTest {
  protected:
    void SetUp() override {
        CertificateTest::SetUp();
        addDesignation();
        storeCertificateInfo();
        addEmployee("E1", "Asha", "", "Rao", "ABCPR1234K", "asha@example.com");
        addEmployee("E2", "Sean", "P", "O/Brien", "BBCPO1234L");
        result("E1", "T2-1-1", 611111, 611111);
        result("E1", "T17", 44444, 44444);
        result("E2", "T2-1-1", 722222, 722222);
        result("E2", "T17", 55555, 55555);
        challan(1, vb::DateSerial(2015, 5, 7), "0", "00031");
        share(1, "E1", 4, 3333);
        share(1, "E2", 4, 4444);
        GenerateForm16("E1", 1, vb::DateSerial(2016, 5, 31));
        GenerateForm16("E2", 2, vb::DateSerial(2016, 5, 31));
        folder = dbs.folder.file("out/signing");
    }
    std::string file(const std::string& name) const { return os::joinPath(folder, name); }
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& m : driver->msgBoxes()) texts.push_back(m.prompt);
        return texts;
    }

    std::string folder;
};

TEST_F(CertificateExportTest, OnePdfPerEmployeeWithHisFiguresAndTheSigningList) {
    CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
        ",1|E1,2|E2,", folder, "newRPTForm16_2017Full", kForm16Section);
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    EXPECT_EQ(s.written, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(s.failed.empty());
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")),
              "asha@example.com," + a + ",\r\n," + b + ",\r\n");
    const std::string first = tds::testing::pdfText(file(a));
    for (const char* seen : {"FORM NO. 16", "PART A", "PART B", "ABCPR1234K", "6,11,111.00",
                             "44,444.00", "3,333.00", "QQAAB1001", "O'Hara Bhavan, Baner Road",
                             "Meera Kulkarni", "Three Thousand Three Hundred Thirty Three ONLY"})
        EXPECT_NE(first.find(seen), std::string::npos) << seen;
    for (const char* other : {"BBCPO1234L", "7,22,222.00", "Sean"})
        EXPECT_EQ(first.find(other), std::string::npos) << other;
    const std::string second = tds::testing::pdfText(file(b));
    EXPECT_NE(second.find("7,22,222.00"), std::string::npos);
    EXPECT_EQ(second.find("6,11,111.00"), std::string::npos);
    EXPECT_TRUE(tds::testing::qpdfCheck(file(a)));
    EXPECT_EQ(prompts(), std::vector<std::string>{"2 certificate file(s) written, 0 failed, in " +
                                                  folder + "."});
}

TEST_F(CertificateExportTest, Form12BAByEmployeeIdAndUnknownIdsSkipped) {
    Perks12BAHeader h;
    for (const char* emp : {"E1", "E2"}) {
        h.empid = emp;
        h.nameofemployee = emp;
        h.GrossSalary = std::string(emp) == "E1" ? 111111.0 : 222222.0;
        GeneratePerks12Ab(h, vb::DateSerial(2016, 5, 31));
    }
    CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
        ",|E2,|nobody,|E1", folder, "rptPerks12BA", kForm12BASection);
    EXPECT_EQ(s.written, (std::vector<std::string>{"BBCPO1234L_E2-Sean P OBrien_Form12BA.PDF",
                                                   "ABCPR1234K_E1-Asha  Rao_Form12BA.PDF"}));
    EXPECT_EQ(s.notFound, std::vector<std::string>{"nobody"});
    const std::string text = tds::testing::pdfText(file("ABCPR1234K_E1-Asha  Rao_Form12BA.PDF"));
    EXPECT_NE(text.find("FORM NO. 12BA"), std::string::npos);
    EXPECT_NE(text.find("1,11,111.00"), std::string::npos);
    EXPECT_EQ(text.find("2,22,222.00"), std::string::npos);
}

TEST_F(CertificateExportTest, AMissingTemplateIsToldOnceAndNothingIsListed) {
    CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
        ",1|E1,2|E2", folder, "newRPTForm16_1999", kForm16Section);
    EXPECT_TRUE(s.written.empty());
    EXPECT_EQ(s.failed, (std::vector<std::string>{"E1", "E2"}));
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_NE(prompts()[0].find("newRPTForm16_1999"), std::string::npos);
    EXPECT_EQ(prompts()[0].rfind("The certificate's report template could not be opened: ", 0), 0u)
        << prompts()[0];
    EXPECT_EQ(prompts()[1],
              "0 certificate file(s) written, 2 failed, in " + folder + ".\nNot written: E1, E2.");
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")), "");
}

TEST_F(CertificateExportTest, AnUnwritableFolderGivesItsMessageAndATrueSummary) {
    // A file where a parent folder should be: no folder can be made there.
    const std::string blocker = dbs.folder.file("blocker");
    os::writeText(blocker, "a file, not a folder");
    folder = os::joinPath(blocker, "a/b");
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature(",1|E1", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_TRUE(s.written.empty());
    EXPECT_FALSE(s.listWritten);
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[0].rfind("The export folder " + folder + " could not be made: ", 0), 0u)
        << prompts()[0];
    EXPECT_NE(prompts()[1].find("0 certificate file(s) written, 1 failed"), std::string::npos);
    EXPECT_NE(prompts()[1].find("DigitalSignEmail.txt could not be written"), std::string::npos);
}

TEST_F(CertificateExportTest, AFailedEmployeeIsLeftOutOfTheListAndTheOthersGoOn) {
    // A folder where the first employee's file should go makes his export fail.
    os::createFolders(file("ABCPR1234K_E1-Asha  Rao_Form16.PDF"));
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_EQ(s.failed, std::vector<std::string>{"E1"});
    EXPECT_EQ(s.written, std::vector<std::string>{"BBCPO1234L_E2-Sean P OBrien_Form16.PDF"});
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")),
              ",BBCPO1234L_E2-Sean P OBrien_Form16.PDF,\r\n");
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[0].rfind("The certificate of E1 could not be written: Cannot write the "
                                 "report \"" +
                                     file("ABCPR1234K_E1-Asha  Rao_Form16.PDF") + "\"",
                                 0),
              0u)
        << prompts()[0];
    EXPECT_EQ(prompts()[1],
              "1 certificate file(s) written, 1 failed, in " + folder + ".\nNot written: E1.");
}

// An address that would add a line or a field to the list counts as no
// address: its line starts with the comma, and the summary names him.
TEST_F(CertificateExportTest, AnAddressThatWouldBreakTheListCountsAsMissing) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    dbs.company->Execute("UPDATE EmpPP SET Email = ? WHERE EmpId = 'E1'",
                         "asha@example.com\r\nmallory@example.com," + b + ",");
    insertRow(*dbs.company, "EmpPP",
                            {{"EmpId", "E2"}, {"Email", "sean@example.com,extra"}});
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_EQ(s.written, (std::vector<std::string>{a, b}));
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")), "," + a + ",\r\n," + b + ",\r\n");
    EXPECT_EQ(s.unusableAddress, (std::vector<std::string>{"E1", "E2"}));
    EXPECT_EQ(prompts(), std::vector<std::string>{
                             "2 certificate file(s) written, 0 failed, in " + folder +
                             ".\nE-mail address left out of DigitalSignEmail.txt (it holds a "
                             "line break or a comma): E1, E2."});
}

// The certificates and the list are the employees' own figures and
// addresses: each file is the user's alone whatever the umask, and a list
// under the name of a link is not written through.
TEST_F(CertificateExportTest, TheFilesArePrivateAndTheListIsNeverWrittenThroughALink) {
    const mode_t oldMask = ::umask(022);
    CreatePDFFilesforDigitalSignature("1|E1", folder, "newRPTForm16_2017", kForm16Section);
    ::umask(oldMask);
    for (const char* name : {"ABCPR1234K_E1-Asha  Rao_Form16.PDF", "DigitalSignEmail.txt"})
        EXPECT_EQ(fs::status(file(name)).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;

    const std::string target = dbs.folder.file("elsewhere.txt");
    os::writeText(target, "kept");
    fs::remove(file("DigitalSignEmail.txt"));
    fs::create_symlink(target, file("DigitalSignEmail.txt"));
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_FALSE(s.listWritten);
    EXPECT_EQ(os::readAllText(target), "kept");
    EXPECT_NE(prompts().back().find("DigitalSignEmail.txt could not be written"),
              std::string::npos);
}

// The caller is told each certificate's place and file before it is written;
// stopping before the second leaves the first file and a list of exactly it.
TEST_F(CertificateExportTest, AStopBetweenCertificatesKeepsWhatWasWrittenAndListsIt) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    std::vector<std::string> told;
    CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
        ",1|E1,2|E2,1|E1", folder, "newRPTForm16_2017", kForm16Section,
        [&](std::size_t n, std::size_t m, const std::string& fileName) {
            told.push_back(std::to_string(n) + "/" + std::to_string(m) + " " + fileName);
            return n < 2;
        });
    EXPECT_EQ(told, (std::vector<std::string>{"1/3 " + a, "2/3 " + b}));
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.written, std::vector<std::string>{a});
    EXPECT_EQ(os::listFiles(folder), (std::vector<std::string>{a, "DigitalSignEmail.txt"}));
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")), "asha@example.com," + a + ",\r\n");
    EXPECT_EQ(prompts(), std::vector<std::string>{
                             "1 certificate file(s) written, 0 failed, in " + folder +
                             ".\nThe export was stopped; DigitalSignEmail.txt lists the files "
                             "written until then."});
}

TEST_F(CertificateExportTest, AnEmptyListWritesAnEmptySigningList) {
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_TRUE(s.written.empty() && s.failed.empty());
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")), "");
    EXPECT_EQ(prompts(), std::vector<std::string>{"0 certificate file(s) written, 0 failed, in " +
                                                  folder + "."});
}

}  // namespace
}  // namespace tds::certificates_test

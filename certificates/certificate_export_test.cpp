// The export for digital signing on real databases and the real templates,
// read back with pdftotext as a person would.
#include "certificates/certificate_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "certificates/certificate_fixture_test.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
#include "testing/eventually.h"
#include "testing/read_back.h"
#include "testing/small_disk.h"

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
    // Workers E3 to E`last` with their certificates beside E1 and E2: the
    // export's list of all of them.
    std::string withWorkersUpTo(int last) {
        std::string entries = "1|E1,2|E2";
        for (int i = 3; i <= last; ++i) {
            const std::string id = "E" + std::to_string(i);
            addEmployee(id, "Worker", "", id, "CCCPK" + std::to_string(1000 + i) + "M");
            result(id, "T2-1-1", 300000 + i, 300000 + i);
            GenerateForm16(id, i, vb::DateSerial(2016, 5, 31));
            entries += "," + std::to_string(i) + "|" + id;
        }
        return entries;
    }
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

TEST_F(CertificateExportTest, AnUnwritableFolderGivesItsMessageAndATrueSummary) {
    // A file where a parent folder should be: no folder can be made there.
    const std::string blocker = dbs.folder.file("blocker");
    os::writeText(blocker, "a file, not a folder");
    folder = os::joinPath(blocker, "a/b");
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature(",1|E1", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_TRUE(s.written.empty());
    EXPECT_FALSE(s.published);
    ASSERT_EQ(prompts().size(), 2u);
    const std::string why = "The export folder " + folder + " could not be made: ";
    EXPECT_EQ(prompts()[0].rfind(why, 0), 0u) << prompts()[0];
    EXPECT_EQ(prompts()[1].rfind("Nothing was published in " + folder + ": ", 0), 0u)
        << prompts()[1];
    EXPECT_NE(prompts()[1].find("\n" + why), std::string::npos) << prompts()[1];
    EXPECT_NE(prompts()[1].find("\n0 of 1 certificate file(s) were written"), std::string::npos);
}

// A certificate that cannot be written is told, naming its place in the
// folder; the others are written all the same, so that the summary names
// every employee that failed, and nothing is published.
TEST_F(CertificateExportTest, AFailedEmployeeIsToldAndTheOthersGoOnUnpublished) {
    // A folder where the first employee's file should go makes his export fail.
    os::createFolders(file("ABCPR1234K_E1-Asha  Rao_Form16.PDF"));
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_EQ(s.failed, std::vector<std::string>{"E1"});
    EXPECT_TRUE(s.written.empty());
    EXPECT_EQ(os::listFiles(folder), std::vector<std::string>{});
    const std::string why = "The certificate of E1 could not be written: " +
                            file("ABCPR1234K_E1-Asha  Rao_Form16.PDF") + " is a folder, not a file";
    EXPECT_EQ(prompts(), (std::vector<std::string>{
                             why, "Nothing was published in " + folder +
                                      ": the folder and its DigitalSignEmail.txt are as they "
                                      "were before this export.\n" +
                                      why +
                                      "\n1 of 2 certificate file(s) were written; none of them "
                                      "was put in the folder.\nNot written: E1."}));
}

// An address that would add a line or a field to the list counts as no
// address: its line starts with the comma, and the summary names him.
TEST_F(CertificateExportTest, AnAddressThatWouldBreakTheListCountsAsMissing) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    dbs.company->Execute("UPDATE EmpPP SET Email = ? WHERE EmpId = 'E1'",
                         "asha@example.com\r\nmallory@example.com," + b + ",");
    insertRow(*dbs.company, "EmpPP", {{"EmpId", "E2"}, {"Email", "sean@example.com,extra"}});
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
    EXPECT_FALSE(s.published);
    EXPECT_EQ(os::readAllText(target), "kept");
    EXPECT_NE(prompts().back().find("DigitalSignEmail.txt could not be written"),
              std::string::npos);
}

// The caller is told each certificate's place and file before it is written;
// stopping before the second publishes nothing.
TEST_F(CertificateExportTest, TheCallerIsToldEachCertificateAndMayStopTheExport) {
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
    EXPECT_TRUE(s.written.empty());
    EXPECT_EQ(os::listFiles(folder), std::vector<std::string>{});
    EXPECT_EQ(prompts(), std::vector<std::string>{
                             "Nothing was published in " + folder +
                             ": the folder and its DigitalSignEmail.txt are as they were before "
                             "this export.\nThe export was stopped before certificate 2 of 3.\n1 "
                             "of 3 certificate file(s) were written; none of them was put in the "
                             "folder."});
}

// The files the signing list names, in its order.
std::vector<std::string> listedFiles(const std::string& listPath) {
    std::vector<std::string> listed;
    if (!os::fileExists(listPath)) return listed;
    std::istringstream list(os::readAllText(listPath));
    for (std::string line; std::getline(list, line);) {
        const std::size_t first = line.find(',');
        listed.push_back(line.substr(first + 1, line.rfind(',') - first - 1));
    }
    return listed;
}

// The folder's certificates that are whole (complete PDF files), and its
// partial files (a name, a dot and six characters).
struct FolderFiles {
    std::vector<std::string> whole, partial;
};
FolderFiles folderFiles(const std::string& folder) {
    FolderFiles f;
    for (const std::string& name : os::listFiles(folder)) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".PDF") {
            const std::string bytes = os::readAllText(os::joinPath(folder, name));
            if (bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos)
                f.whole.push_back(name);
        } else if (name.find(".PDF.") != std::string::npos ||
                   name.rfind("DigitalSignEmail.txt.", 0) == 0) {
            f.partial.push_back(name);
        }
    }
    return f;
}

// The folder's whole certificates and its list, byte for byte.
std::map<std::string, std::string> folderBytes(const std::string& folder) {
    std::map<std::string, std::string> bytes;
    for (const std::string& name : folderFiles(folder).whole)
        bytes[name] = os::readAllText(os::joinPath(folder, name));
    const std::string list = os::joinPath(folder, "DigitalSignEmail.txt");
    if (os::fileExists(list)) bytes["DigitalSignEmail.txt"] = os::readAllText(list);
    return bytes;
}

// The private folders exports write their certificates in, in the folder.
std::vector<std::string> stagingFolders(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_directory() && e.path().filename().string().starts_with(".signing-export."))
            found.push_back(e.path().string());
    return found;
}

// An export that writes no certificate leaves the export before it whole:
// its certificate and the list that names it.
TEST_F(CertificateExportTest, AMissingTemplateIsToldOnceAndTheExportBeforeIsKept) {
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    CreatePDFFilesforDigitalSignature("2|E2", folder, "newRPTForm16_2017", kForm16Section);
    ASSERT_EQ(listedFiles(file("DigitalSignEmail.txt")), std::vector<std::string>{b});
    CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
        ",1|E1,2|E2", folder, "newRPTForm16_1999", kForm16Section);
    EXPECT_TRUE(s.written.empty());
    EXPECT_EQ(s.failed, (std::vector<std::string>{"E1", "E2"}));
    EXPECT_EQ(listedFiles(file("DigitalSignEmail.txt")), std::vector<std::string>{b});
    EXPECT_EQ(folderFiles(folder).whole, std::vector<std::string>{b});
    const std::vector<std::string> told = prompts();
    ASSERT_EQ(told.size(), 3u);  // the first export's summary, then this one's two
    EXPECT_NE(told[1].find("newRPTForm16_1999"), std::string::npos);
    EXPECT_EQ(told[1].rfind("The certificate's report template could not be opened: ", 0), 0u)
        << told[1];
    EXPECT_EQ(told[2].rfind("Nothing was published in " + folder + ": ", 0), 0u) << told[2];
    EXPECT_NE(told[2].find("\n" + told[1] +
                           "\n0 of 2 certificate file(s) were written; none of "
                           "them was put in the folder.\nNot written: E1, E2."),
              std::string::npos)
        << told[2];
}

// Until an export ends, the folder keeps the export before whole: its list
// and its certificates, byte for byte, and none of this export's. Then the
// list names exactly this export's certificates, in its order.
TEST_F(CertificateExportTest, UntilTheExportEndsTheFolderKeepsTheExportBeforeWhole) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    CreatePDFFilesforDigitalSignature("2|E2", folder, "newRPTForm16_2017", kForm16Section);
    const std::map<std::string, std::string> before = folderBytes(folder);
    ASSERT_EQ(listedFiles(file("DigitalSignEmail.txt")), std::vector<std::string>{b});
    int told = 0;
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section,
                                          [&](std::size_t, std::size_t, const std::string&) {
                                              ++told;
                                              EXPECT_EQ(folderBytes(folder), before);
                                              return true;
                                          });
    EXPECT_EQ(told, 2);
    EXPECT_EQ(s.written, (std::vector<std::string>{a, b}));
    EXPECT_EQ(listedFiles(file("DigitalSignEmail.txt")), (std::vector<std::string>{a, b}));
    EXPECT_EQ(folderFiles(folder).whole, (std::vector<std::string>{a, b}));
    EXPECT_EQ(stagingFolders(folder), std::vector<std::string>{});
    EXPECT_EQ(prompts().back(), "2 certificate file(s) written, 0 failed, in " + folder + ".");
}

// A disk that has room for every certificate but none left for the list
// refuses the list before anything in the folder changes: the message names
// the list's place, the full disk and its mount, and the folder keeps the
// export before whole.
TEST_F(CertificateExportTest, AListTheFullDiskRefusesPublishesNothing) {
    const std::string mount = dbs.folder.file("small");
    tds::testing::SmallDisk disk(mount, "1m");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    folder = os::joinPath(mount, "signing");
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section);
    const std::map<std::string, std::string> before = folderBytes(folder);
    ASSERT_EQ(listedFiles(file("DigitalSignEmail.txt")).size(), 2u);
    // Room for the last certificate, to the block, and no more.
    const std::size_t block = 4096, room = (before.at(b).size() + block - 1) / block * block;
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section,
                                          [&](std::size_t n, std::size_t, const std::string&) {
                                              if (n == 2) disk.fillLeaving(room);
                                              return true;
                                          });
    fs::remove(os::joinPath(mount, "filler"));
    EXPECT_EQ(folderBytes(folder), before);
    EXPECT_EQ(stagingFolders(folder), std::vector<std::string>{});
    EXPECT_TRUE(s.written.empty());
    EXPECT_TRUE(s.failed.empty());
    EXPECT_FALSE(s.published);
    const std::vector<std::string> told = prompts();
    ASSERT_EQ(told.size(), 3u);  // the first export's summary, then this one's two
    const std::string why = "The list DigitalSignEmail.txt could not be written in " + folder +
                            ": Disk full: the disk mounted at '" + mount + "' is full, so '" +
                            file("DigitalSignEmail.txt") + "' cannot be written";
    EXPECT_EQ(told[1].rfind(why, 0), 0u) << told[1];
    EXPECT_EQ(told[2], "Nothing was published in " + folder +
                           ": the folder and its DigitalSignEmail.txt are as they were before "
                           "this export.\n" +
                           told[1] +
                           "\n2 of 2 certificate file(s) were written; none of them was put in "
                           "the folder.");
}

// A disk that fills in the middle of a long export refuses every
// certificate after too: the export stops at the first, with one message for
// it, and the rest count as not written, instead of a message for each.
TEST_F(CertificateExportTest, AFullDiskStopsTheExportAtTheFirstCertificateItRefuses) {
    const std::string entries = withWorkersUpTo(6);
    const std::string mount = dbs.folder.file("small");
    tds::testing::SmallDisk disk(mount, "1m");
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    folder = os::joinPath(mount, "signing");
    int told = 0;
    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature(entries, folder, "newRPTForm16_2017", kForm16Section,
                                          [&](std::size_t n, std::size_t, const std::string&) {
                                              ++told;
                                              if (n == 2) disk.fillLeaving(0);
                                              return true;
                                          });
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(s.diskFull);
    EXPECT_EQ(s.failed, (std::vector<std::string>{"E2", "E3", "E4", "E5", "E6"}));
    const std::vector<std::string> shown = prompts();
    ASSERT_EQ(shown.size(), 2u);  // the certificate, the summary
    EXPECT_EQ(shown[0].rfind("The certificate of E2 could not be written: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("the disk mounted at '" + mount + "' is full"), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[1].find("\nThe disk is full, so the export stopped there."), std::string::npos)
        << shown[1];
    fs::remove(os::joinPath(mount, "filler"));
}

// A repeated export into a folder that holds a whole one, killed (SIGKILL)
// part-way, leaves the export before whole: its list and its certificates,
// byte for byte. The next export into the folder removes what killed runs
// left (the private folder of the certificates the killed export had
// written, a certificate killed while it was being written), and nothing
// else.
TEST_F(CertificateExportTest, AKilledRepeatExportLeavesTheExportBeforeWhole) {
    const std::string entries = withWorkersUpTo(30);
    const std::string listPath = file("DigitalSignEmail.txt");
    CreatePDFFilesforDigitalSignature(entries, folder, "newRPTForm16_2017", kForm16Section);
    const std::map<std::string, std::string> before = folderBytes(folder);
    ASSERT_EQ(listedFiles(listPath).size(), 30u);
    ASSERT_EQ(before.size(), 31u);
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        CreatePDFFilesforDigitalSignature(entries, folder, "newRPTForm16_2017", kForm16Section);
        ::_exit(0);
    }
    // Killed once a few certificates are written, most likely in the middle
    // of the next one.
    auto written = [&] {
        const std::vector<std::string> staging = stagingFolders(folder);
        return staging.empty() ? 0u : folderFiles(staging.front()).whole.size();
    };
    int status = 0;
    bool ended = false;
    tds::testing::eventually([&] {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        return ended || written() >= 4;
    });
    ASSERT_FALSE(ended) << "the export ended before it was killed";
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";
    EXPECT_EQ(folderBytes(folder), before);
    EXPECT_EQ(stagingFolders(folder).size(), 1u);

    // A certificate killed while it was being written leaves its partial file.
    const std::string killedName = "ZZZPK9999Z_E99-Late  Worker_Form16.PDF";
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        os::WholeFile partial(file(killedName));
        std::fputs("%PDF-1.5 half", partial.stream());
        std::fflush(partial.stream());
        ::raise(SIGKILL);
    }
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    const std::vector<std::string> kept = {"ABC_Form16.PDF.1234567", "ABC_Form16.PDF.bak",
                                           "notes.PDF.backup"};  // in the folder's order
    for (const std::string& name : kept) os::writeText(file(name), "the user's own");
    fs::create_directory(file(".signing-export.mine"));
    ASSERT_GE(folderFiles(folder).partial.size(), 1u + kept.size());

    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_EQ(s.written.size(), 1u);
    EXPECT_EQ(folderFiles(folder).partial, kept);
    EXPECT_EQ(stagingFolders(folder), std::vector<std::string>{file(".signing-export.mine")});
    EXPECT_EQ(listedFiles(listPath), s.written);
}

// An export that does not write every certificate it set out to write
// publishes nothing, whatever stopped it: the folder keeps the export before,
// its certificates and its list byte for byte, and no private folder. The
// summary says so, and why.
TEST_F(CertificateExportTest, AnExportThatStopsEarlyPublishesNothing) {
    const std::string entries = withWorkersUpTo(6), earlier = entries.substr(0, entries.rfind(','));
    const std::string mount = dbs.folder.file("small");
    tds::testing::SmallDisk disk(mount, "4m");
    using Act = std::function<bool(std::size_t n, const std::string& fileName)>;
    std::string sixth;     // the new certificate's place, taken before it is put there
    std::size_t room = 0;  // enough for the list, not for a certificate
    struct Case {
        const char* name;
        std::string list;
        Act act;
        std::string why;  // the summary's second line begins so
        const char* made;
        std::string mount;  // of the full disk the second line names
    } cases[] = {
        {"the disk fills", entries,
         [&](std::size_t n, const std::string&) {
             if (n == 3) disk.fillLeaving(room);
             return true;
         },
         "The certificate of E3 could not be written: ", "2 of 6", mount},
        {"a certificate is refused", entries,
         [&](std::size_t n, const std::string& fileName) {
             if (n == 6) os::createFolders(file(fileName));
             return true;
         },
         "The certificate of E6 could not be written: ", "5 of 6"},
        {"the person stops it", entries, [](std::size_t n, const std::string&) { return n < 3; },
         "The export was stopped before certificate 3 of 6.", "2 of 6"},
        {"a place is taken before the certificate is put there", entries + ",1|E1",
         [&](std::size_t n, const std::string& fileName) {
             if (n == 6) sixth = fileName;
             if (n == 7) os::createFolders(file(sixth));
             return true;
         },
         "The certificate of E6 could not be written: ", "7 of 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.mount.empty() && !disk.mounted()) continue;
        folder = os::joinPath(c.mount.empty() ? dbs.folder.path() : mount, c.name);
        // The two exports' certificates differ, whenever they are made.
        const std::string setQ1 = "UPDATE " + dbs.yearTable("CertificateInfo") + " SET Q1 = ?";
        dbs.tds->Execute(setQ1, "QQAAB1001");
        CreatePDFFilesforDigitalSignature(earlier, folder, "newRPTForm16_2017", kForm16Section);
        const std::map<std::string, std::string> before = folderBytes(folder);
        ASSERT_EQ(listedFiles(file("DigitalSignEmail.txt")).size(), 5u);
        dbs.tds->Execute(setQ1, "QQAAB2001");
        room = before.begin()->second.size() / 2;
        ASSERT_GT(room, before.at("DigitalSignEmail.txt").size() + 8192);
        CertificateExportSummary s = CreatePDFFilesforDigitalSignature(
            c.list, folder, "newRPTForm16_2017", kForm16Section,
            [&](std::size_t n, std::size_t, const std::string& fileName) {
                return c.act(n, fileName);
            });
        fs::remove(os::joinPath(mount, "filler"));
        EXPECT_EQ(folderBytes(folder), before);
        EXPECT_EQ(stagingFolders(folder), std::vector<std::string>{});
        EXPECT_TRUE(s.written.empty());
        std::istringstream told(prompts().back());
        std::string first, second, third;
        std::getline(told, first);
        std::getline(told, second);
        std::getline(told, third);
        EXPECT_EQ(first, "Nothing was published in " + folder +
                             ": the folder and its DigitalSignEmail.txt are as they were before "
                             "this export.");
        EXPECT_EQ(second.rfind(c.why, 0), 0u) << second;
        if (!c.mount.empty()) {
            EXPECT_NE(second.find("Disk full: the disk mounted at '" + c.mount + "' is full"),
                      std::string::npos)
                << second;
        }
        EXPECT_EQ(third, std::string(c.made) +
                             " certificate file(s) were written; none of them was put in the "
                             "folder.");
    }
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

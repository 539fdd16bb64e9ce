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
#include <iterator>
#include <sstream>

#include "certificates/certificate_fixture_test.h"
#include "certificates/form16_record.h"
#include "certificates/perks12ba_record.h"
#include "platform/os/files.h"
#include "platform/os/whole_file.h"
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

// Before each certificate the list names exactly the certificates this
// export has finished (before the first, the export before's list stays),
// and each of them is whole in the folder; the summary names the folder.
TEST_F(CertificateExportTest, TheListNamesTheFinishedCertificatesAtEveryMoment) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    CreatePDFFilesforDigitalSignature("2|E2", folder, "newRPTForm16_2017", kForm16Section);
    ASSERT_EQ(listedFiles(file("DigitalSignEmail.txt")), std::vector<std::string>{b});
    std::vector<std::vector<std::string>> seen;
    CreatePDFFilesforDigitalSignature(
        "1|E1,2|E2", folder, "newRPTForm16_2017", kForm16Section,
        [&](std::size_t, std::size_t, const std::string&) {
            const std::vector<std::string> listed = listedFiles(file("DigitalSignEmail.txt"));
            const std::vector<std::string> whole = folderFiles(folder).whole;
            for (const std::string& name : listed)
                EXPECT_EQ(std::count(whole.begin(), whole.end(), name), 1) << name;
            seen.push_back(listed);
            return true;
        });
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{b}, {a}}));
    EXPECT_EQ(listedFiles(file("DigitalSignEmail.txt")), (std::vector<std::string>{a, b}));
    EXPECT_EQ(prompts().back(), "2 certificate file(s) written, 0 failed, in " + folder + ".");
}

// After its first line, the export adds each certificate's line at the end
// of the same list and never writes the list again whole: a long export
// writes each line once, and a reader that opened the list early (a signing
// tool waiting for the files) reads every line as it comes.
TEST_F(CertificateExportTest, EachCertificateAddsItsLineToTheListItStarted) {
    const std::string a = "ABCPR1234K_E1-Asha  Rao_Form16.PDF";
    const std::string b = "BBCPO1234L_E2-Sean P OBrien_Form16.PDF";
    const std::string lineA = "asha@example.com," + a + ",\r\n", lineB = "," + b + ",\r\n";
    CreatePDFFilesforDigitalSignature("2|E2", folder, "newRPTForm16_2017", kForm16Section);
    int reader = -1;
    CreatePDFFilesforDigitalSignature("1|E1,2|E2,1|E1", folder, "newRPTForm16_2017", kForm16Section,
                                      [&](std::size_t n, std::size_t, const std::string&) {
                                          if (n == 2)
                                              reader = ::open(file("DigitalSignEmail.txt").c_str(),
                                                              O_RDONLY | O_CLOEXEC);
                                          return true;
                                      });
    ASSERT_GE(reader, 0);
    std::string read(4096, '\0');
    const ssize_t got = ::pread(reader, read.data(), read.size(), 0);
    ::close(reader);
    read.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(read, lineA + lineB + lineA);
    EXPECT_EQ(os::readAllText(file("DigitalSignEmail.txt")), lineA + lineB + lineA);
}

// The export killed (SIGKILL) in the middle leaves a list that names the
// whole certificates in the folder. The next export into the folder
// removes the partial files killed runs left (the export's own and a
// certificate killed while it was being written), and nothing else.
TEST_F(CertificateExportTest, AKilledExportLeavesATrueListAndTheNextRemovesItsPartials) {
    std::string entries = "1|E1,2|E2";
    for (int i = 3; i <= 30; ++i) {
        const std::string id = "E" + std::to_string(i);
        addEmployee(id, "Worker", "", id, "CCCPK" + std::to_string(1000 + i) + "M");
        result(id, "T2-1-1", 300000 + i, 300000 + i);
        GenerateForm16(id, i, vb::DateSerial(2016, 5, 31));
        entries += "," + std::to_string(i) + "|" + id;
    }
    os::createFolders(folder);
    const std::string listPath = file("DigitalSignEmail.txt");
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        CreatePDFFilesforDigitalSignature(entries, folder, "newRPTForm16_2017", kForm16Section);
        ::_exit(0);
    }
    // Killed once a few certificates are whole, most likely in the middle of
    // the next one.
    for (int waited = 0; folderFiles(folder).whole.size() < 4 && waited < 60000; waited += 2)
        ::usleep(2000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";
    std::vector<std::string> listed = listedFiles(listPath);
    FolderFiles left = folderFiles(folder);
    std::sort(listed.begin(), listed.end());
    std::sort(left.whole.begin(), left.whole.end());
    // Every listed certificate is whole; a certificate made whole at the
    // very moment of the kill may not have its line yet, none other.
    std::vector<std::string> unlisted;
    std::set_difference(left.whole.begin(), left.whole.end(), listed.begin(), listed.end(),
                        std::back_inserter(unlisted));
    EXPECT_TRUE(std::includes(left.whole.begin(), left.whole.end(), listed.begin(), listed.end()));
    EXPECT_LE(unlisted.size(), 1u) << unlisted.size() << " whole certificates are not listed";
    EXPECT_GE(listed.size(), 3u);
    EXPECT_LE(left.partial.size(), 1u);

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
    ASSERT_GE(folderFiles(folder).partial.size(), 1u + kept.size());

    CertificateExportSummary s =
        CreatePDFFilesforDigitalSignature("1|E1", folder, "newRPTForm16_2017", kForm16Section);
    EXPECT_EQ(s.written.size(), 1u);
    EXPECT_EQ(folderFiles(folder).partial, kept);
    EXPECT_EQ(listedFiles(listPath), s.written);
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

// Publishing an export for digital signing into a folder that holds the
// export before: a certificate that cannot go in takes back those put in
// before it, so the folder keeps the export before, list and certificates,
// byte for byte.
#include "certificates/certificate_export_publish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "testing/db_fixture.h"

namespace tds::certificate_export {
namespace {

namespace fs = std::filesystem;

// Every file of `folder` (not its private folders) with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = os::readAllText(entry.path().string());
    return files;
}

std::vector<ListedCertificate> certificates(const std::vector<std::string>& ids) {
    std::vector<ListedCertificate> listed;
    for (const std::string& id : ids)
        listed.push_back({id + ".PDF", id, id + "@example.com," + id + ".PDF,\r\n"});
    return listed;
}

TEST(PublishExport, ACertificateThatCannotGoInTakesBackThoseBeforeIt) {
    testing::TempFolder folder;
    const std::string exportPath = folder.path();
    // The export before: its certificates and its list.
    for (const char* id : {"E1", "E2", "E3"})
        os::writeText(os::joinPath(exportPath, std::string(id) + ".PDF"),
                      std::string("old certificate of ") + id);
    os::writeText(os::joinPath(exportPath, std::string(kSigningList)), "old list\r\n");
    // This export's fourth name is taken by a folder, which no certificate
    // replaces.
    fs::create_directory(os::joinPath(exportPath, "E4.PDF"));
    const std::map<std::string, std::string> before = filesOf(exportPath);

    StagingFolder staging(exportPath);
    for (const char* id : {"E1", "E2", "E3", "E4"})
        os::writeText(staging.file(std::string(id) + ".PDF"),
                      std::string("new certificate of ") + id);
    const Publication p =
        publishExport(staging, exportPath, certificates({"E1", "E2", "E3", "E4"}));

    EXPECT_FALSE(p.published);
    EXPECT_NE(p.failure.find("E4"), std::string::npos) << p.failure;
    EXPECT_TRUE(p.notPutBack.empty());
    EXPECT_EQ(filesOf(exportPath), before);
}

TEST(PublishExport, AWholeExportReplacesTheExportBefore) {
    testing::TempFolder folder;
    const std::string exportPath = folder.path();
    os::writeText(os::joinPath(exportPath, "E1.PDF"), "old certificate of E1");
    os::writeText(os::joinPath(exportPath, "E9.PDF"), "an earlier export's certificate of E9");
    StagingFolder staging(exportPath);
    for (const char* id : {"E1", "E2"})
        os::writeText(staging.file(std::string(id) + ".PDF"),
                      std::string("new certificate of ") + id);
    const Publication p = publishExport(staging, exportPath, certificates({"E1", "E2"}));
    EXPECT_TRUE(p.published) << p.failure;
    EXPECT_EQ(filesOf(exportPath),
              (std::map<std::string, std::string>{
                  {"DigitalSignEmail.txt", "E1@example.com,E1.PDF,\r\nE2@example.com,E2.PDF,\r\n"},
                  {"E1.PDF", "new certificate of E1"},
                  {"E2.PDF", "new certificate of E2"},
                  {"E9.PDF", "an earlier export's certificate of E9"}}));
}

}  // namespace
}  // namespace tds::certificate_export

#pragma once
// The return preparation program that makes the return text file from the
// exported workbook. It lies outside this component; the folder it is
// installed in is a per-user setting (by default the component's folder).
#include <string>

namespace tds {

std::string returnProgramFolder();
void setReturnProgramFolder(const std::string& folder);
// "Dunmarel.exe" in the folder, else "DunmarelForTesting.exe"; "" when neither is there.
std::string findReturnProgram(const std::string& folder);

}  // namespace tds

// The browser object against a stand-in for Chromium on its channel: answers
// that arrive in pieces, a page that fails to load, and a browser that will
// not close.
#include "platform/automation/chromium_browser.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/process.h"
#include "platform/vb/vb_error.h"

namespace tds::automation {
namespace {

// Answers what the browser object asks at start, fails every navigation,
// sends each answer in two pieces and ignores Browser.close and SIGTERM, so
// only a kill ends it. It writes its profile folder's name to the file given.
const char* const kStandIn = R"PY(#!/usr/bin/python3
import json, os, signal, sys
signal.signal(signal.SIGTERM, signal.SIG_IGN)
option = lambda name: [a.split('=', 1)[1] for a in sys.argv if a.startswith(name + '=')][0]
profile = option('--user-data-dir')
open(os.path.join(profile, 'Local State'), 'w').write('{}')
with open(option('--note'), 'w') as note:
    note.write(profile)
pending = b''
while True:
    data = os.read(3, 65536)
    if not data:
        break
    pending += data
    while b'\0' in pending:
        text, pending = pending.split(b'\0', 1)
        message = json.loads(text)
        method, result = message['method'], {}
        if method == 'Browser.close':
            continue
        if method == 'Target.getTargets':
            result = {'targetInfos': [{'targetId': 'T1', 'type': 'page'}]}
        elif method == 'Target.attachToTarget':
            result = {'sessionId': 'S1'}
        elif method == 'Page.navigate':
            result = {'frameId': 'F1', 'errorText': 'net::ERR_CONNECTION_REFUSED'}
        answer = json.dumps({'id': message['id'], 'result': result}).encode() + b'\0'
        os.write(4, answer[:7])
        os.write(4, answer[7:])
)PY";

TEST(ChromiumBrowser, AFailedPageRaisesAndABrowserThatWillNotCloseIsEnded) {
    std::string folder = std::filesystem::temp_directory_path() / "chromium_test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string program = folder + "/chromium";
    std::ofstream(program) << kStandIn;
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);

    ChromiumOptions options;
    options.program = program;
    options.arguments = {"--note=" + folder + "/profile-name"};
    options.closeWaitSeconds = 1;
    int process = -1;
    {
        ChromiumBrowser browser(options);
        process = os::processHandle(browser.processId());
        ASSERT_GE(process, 0);
        browser.navigate("https://127.0.0.1:1/etaxnew/tdsnontds.jsp");
        try {
            while (!browser.pageComplete()) {
            }
            ADD_FAILURE() << "a page that failed to load completed";
        } catch (const vb::VbError& e) {
            EXPECT_NE(e.description().find("net::ERR_CONNECTION_REFUSED"), std::string::npos)
                << e.description();
        }
    }
    pollfd ended{process, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 0), 1);  // the browser object ended it
    ::close(process);
    std::string profile;
    std::ifstream(folder + "/profile-name") >> profile;
    EXPECT_FALSE(profile.empty());
    EXPECT_FALSE(std::filesystem::exists(profile));  // its profile folder went with it
    std::filesystem::remove_all(folder);
}

// Refuses to start as Chromium does for the root user, noting the arguments
// it was given.
const char* const kRefusingStandIn = R"SH(#!/bin/sh
for a in "$@"; do echo "$a"; done > "${0%/*}/arguments"
echo "[1:1:ERROR:zygote_host_impl_linux.cc(103)] Running as root without --no-sandbox is not supported. See https://crbug.com/638180." >&2
exit 1
)SH";

TEST(ChromiumBrowser, ABrowserThatDoesNotStartIsNamedWithItsOwnWords) {
    std::string folder = std::filesystem::temp_directory_path() / "chromium_test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    ChromiumOptions options = defaultChromiumOptions();
    options.program = folder + "/chromium";
    std::ofstream(options.program) << kRefusingStandIn;
    ASSERT_EQ(::chmod(options.program.c_str(), 0755), 0);
    try {
        ChromiumBrowser browser(options);
        ADD_FAILURE() << "started";
    } catch (const vb::VbError& e) {
        EXPECT_NE(e.description().find("Running as root without --no-sandbox is not supported"),
                  std::string::npos)
            << e.description();
        if (::geteuid() == 0) {
            EXPECT_NE(e.description().find("cannot run as the root user"), std::string::npos)
                << e.description();
        }
    }
    // The product's own arguments, and never one that turns the sandbox off.
    std::ifstream given(folder + "/arguments");
    std::vector<std::string> arguments;
    for (std::string line; std::getline(given, line);) arguments.push_back(line);
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--no-first-run"), arguments.end());
    for (const std::string& a : arguments) EXPECT_EQ(a.find("sandbox"), std::string::npos) << a;
    std::filesystem::remove_all(folder);
}

TEST(ChromiumBrowser, AsTheRootUserChromiumIsNeverStartedWithoutItsSandbox) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs only as the root user";
    if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    try {
        ChromiumBrowser browser(defaultChromiumOptions());
        ADD_FAILURE() << "Chromium ran as the root user";
    } catch (const vb::VbError& e) {
        EXPECT_NE(e.description().find("cannot run as the root user"), std::string::npos)
            << e.description();
    }
}

}  // namespace
}  // namespace tds::automation

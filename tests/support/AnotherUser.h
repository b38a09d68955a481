#pragma once

// Root reads every file and enters every folder whatever their permissions say, and the tests
// run as root in CI. A case about a file the game may not read runs its game part here: as is
// for any other user, and for root in a forked child that has dropped to the "nobody" user.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace test_support {

enum class AsAnotherUserResult { Ran, CannotDropRoot };

// The child's failures are printed by the child and counted here as one.
inline AsAnotherUserResult AsAnotherUser(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return AsAnotherUserResult::Ran;
    }
    constexpr uid_t kNobody = 65534;
    constexpr int kCannotDrop = 77;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot fork";
        return AsAnotherUserResult::Ran;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(kCannotDrop);
        }
        body();
        std::fflush(nullptr);
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the unprivileged child did not exit";
        return AsAnotherUserResult::Ran;
    }
    const int exitCode = WEXITSTATUS(status);
    if (exitCode == kCannotDrop) {
        return AsAnotherUserResult::CannotDropRoot;
    }
    EXPECT_EQ(exitCode, 0) << "the unprivileged child failed (its lines are above)";
    return AsAnotherUserResult::Ran;
}

// Lets the "nobody" user reach paths inside `folder`.
inline void OpenToOtherUsers(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
}

}  // namespace test_support

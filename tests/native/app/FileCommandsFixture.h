#pragma once
// The file commands driven through the recording window on real files: a fresh
// folder for each test, files written and read back byte for byte, the folder's
// whole listing (so a stray temporary file shows), and one command run with the
// file dialogs answered in turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "native/app/RecordingWindow.h"
#include "support/TempFolder.h"

enum class Command { Encrypt, Decrypt };

class FileCommandsFixture : public testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;

    void SetUp() override {
        window.keyText = u"abc";
        // The data box stays empty in every run: file commands never look at it.
    }

    std::filesystem::path At(const std::u16string& name) const {
        return folder / std::filesystem::path(name);
    }
    static std::u16string Name(const std::filesystem::path& path) { return path.u16string(); }

    static void Write(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static Bytes Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.good()) << "cannot read " << path;
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every entry of the folder, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::u8string name =
                std::filesystem::relative(entry.path(), folder).generic_u8string();
            names.emplace_back(name.begin(), name.end());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The command's button pressed, each file dialog answered in turn (an
    // empty answer, or none left, cancels it); gives what it did to the window.
    std::vector<WindowEvent> Run(Command command, std::vector<std::u16string> answers) {
        window.dialogAnswers.assign(answers.begin(), answers.end());
        window.events.clear();
        if (command == Command::Encrypt) {
            commands.cmdFileEncrypt_Click();
        } else {
            commands.cmdFileDecrypt_Click();
        }
        return window.events;
    }

    // Files dropped on the window (or named on the command line), the save
    // dialogs and the questions answered in turn; gives what it did to the window.
    std::vector<WindowEvent> Drop(const std::vector<std::filesystem::path>& files,
                                  std::vector<std::u16string> answers = {},
                                  std::vector<Answer> questionAnswers = {}) {
        window.dialogAnswers.assign(answers.begin(), answers.end());
        window.questionAnswers.assign(questionAnswers.begin(), questionAnswers.end());
        window.events.clear();
        std::vector<std::u16string> paths;
        for (const std::filesystem::path& file : files) paths.push_back(Name(file));
        commands.FilesArrived(paths);
        return window.events;
    }

    TempFolder temp{"zelvora-filecmd-"};
    std::filesystem::path folder = temp.Path();
    RecordingWindow window;
    ZelvoraCommands commands{window};
};

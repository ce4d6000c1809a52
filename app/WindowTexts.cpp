#include "app/FileTexts.h"

#include "common/TextForms.h"

namespace {

std::u16string SystemErrorText(const SystemError& system) {
    const std::u16string number = u"（系统错误 " + DecimalText(system.code) + u"）";
    switch (system.kind) {
    case SystemErrorKind::NotFound:
        return u"找不到这个文件或文件夹" + number;
    case SystemErrorKind::NoAccess:
        return u"没有访问权限" + number;
    case SystemErrorKind::InUse:
        return u"文件正被另一个程序使用" + number;
    case SystemErrorKind::DiskFull:
        return u"磁盘空间不足" + number;
    case SystemErrorKind::ReadOnly:
        return u"磁盘或文件系统是只读的" + number;
    case SystemErrorKind::NameTooLong:
        return u"名称太长" + number;
    case SystemErrorKind::DeviceError:
        return u"设备读写出错" + number;
    case SystemErrorKind::Other:
        break;
    }
    // The system's own words, in the user's language on Windows.
    const std::u16string words = SystemErrorWords(system.code, SystemWordsLanguage::UserLanguage);
    if (words.empty()) return u"系统错误 " + DecimalText(system.code);
    return words + number;
}

}  // namespace

std::u16string FileProblemText(FileProblem problem, const SystemError& system) {
    switch (problem) {
    case FileProblem::System:
        return SystemErrorText(system);
    case FileProblem::FileShrank:
        return u"文件在读取期间变短了";
    case FileProblem::FileChanged:
        return u"文件在读取期间被改动了";
    case FileProblem::ForeignLink:
        return u"这是另一个用户在公用文件夹中建立的链接，不会跟随它";
    case FileProblem::Folder:
        return u"这个名字是一个文件夹，不是文件";
    case FileProblem::SpecialFile:
        return u"这个名字是一个设备、管道或套接字，不是普通文件，不会被替换";
    case FileProblem::Device:
        return u"这是一个字符设备，可能永远读不完；能读取的是文件、磁盘和分区、管道和终端";
    case FileProblem::Appeared:
        return u"生成结果期间出现了同名文件，它保持不变";
    case FileProblem::NotReplaced:
        return u"已有同名文件，而这个结果不能替换它，它保持不变";
    case FileProblem::HiddenName:
        return u"这个名字下有系统不显示的东西（例如指向不存在的文件的符号链接），不会被替换";
    case FileProblem::NoPipeWriter:
        return u"没有程序向这个管道写入数据";
    case FileProblem::FileTooLarge:
        return u"文件太大：超过了这个进程或文件系统允许的大小";
    case FileProblem::OutputIsInput:
        return u"输出就是输入文件本身";
    case FileProblem::Stopped:
        return u"已按要求停止";
    }
    return SystemErrorText(system);
}

std::u16string FileFailureText(const FileError& error) {
    std::u16string text = error.GetAction() == FileError::Action::Read ? u"无法读取文件：\r\n"
                                                                       : u"无法写入文件：\r\n";
    text += error.Path().u16string();
    text += u"\r\n\r\n原因：" + FileProblemText(error.Problem(), error.System());
    return text;
}

std::u16string SelfDecryptText(const std::u16string& path) {
    return u"解密后的文件不能保存为被解密的文件本身：\r\n" + path + u"\r\n请另选一个文件名。";
}

#include "app/Format2Texts.h"

#include "common/TextForms.h"

const char16_t kDerivingKeyStatus[] = u"正在由密码生成密钥…";

bool IsFormat2Refusal(cRijndael::FileOutcome outcome) {
    switch (outcome) {
    case cRijndael::FileOutcome::WrongKeyCertain:
    case cRijndael::FileOutcome::Damaged:
    case cRijndael::FileOutcome::HeaderRefused:
        return true;
    case cRijndael::FileOutcome::Written:
    case cRijndael::FileOutcome::WrongKeyNotWritten:
    case cRijndael::FileOutcome::WrongKeyWritten:
    case cRijndael::FileOutcome::SizeError:
    case cRijndael::FileOutcome::OutputIsInput:
    case cRijndael::FileOutcome::Cancelled:
        break;
    }
    return false;
}

namespace {

// subject names what was refused; nothing says what became of the output.
std::u16string Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                       const std::u16string& subject, const std::u16string& nothing) {
    switch (outcome) {
    case cRijndael::FileOutcome::WrongKeyCertain:
        // The header's MAC settles it: no question whether to write anyway.
        return u"密钥不对：" + subject + u"不是用这个密钥加密的（这一点是确定的）。" + nothing;
    case cRijndael::FileOutcome::Damaged:
        // People count from 1; the engine counts chunks from 0.
        return subject + u"已被改动或已损坏：第 " + DecimalText(damage.chunk + 1) +
               u" 块数据没有通过校验（或在那里被截断），无法解密。" + nothing;
    case cRijndael::FileOutcome::HeaderRefused:
        if (damage.header == format2::HeaderProblem::Unknown)
            return subject + u"是由更新版本的 Zelvora 加密的，这个版本读不懂它的格式，无法解密。" +
                   nothing;
        return subject + u"开头的格式信息已损坏（或不完整），无法解密。" + nothing;
    default:
        break;
    }
    return {};
}

}  // namespace

std::u16string Format2RefusalText(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                                  const std::u16string& file) {
    // A text keeps its place in the data box; a file leaves whatever was under
    // the output's name as it was.
    if (file.empty()) return Refusal(outcome, damage, u"这段密文", u"数据区保持不变。");
    return Refusal(outcome, damage, u"“" + file + u"”", u"没有写入任何文件。");
}

std::u16string Format2RefusalLine(cRijndael::FileOutcome outcome, const format2::Damage& damage) {
    return Refusal(outcome, damage, u"文件", u"未写入。");
}

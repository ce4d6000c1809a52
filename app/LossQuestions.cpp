#include "app/LossQuestions.h"

#include <optional>

#include "common/LostCharacters.h"

namespace {

std::u16string Decimal(size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool Agreed(MainWindowPort& window, const std::u16string& question) {
    return window.AskYesNo(question, MessageIcon::Exclamation, Answer::No) == Answer::Yes;
}

}  // namespace

std::u16string KeyLossQuestion(const std::u16string& firstLost) {
    return u"密钥中有字符不能用 GBK 编码表示（例如“" + firstLost +
           u"”），这些字符会变成“?”，密钥因此变弱。\r\n是否继续？";
}

std::u16string DataLossQuestion(size_t lostCount, const std::u16string& firstLost) {
    return u"数据中有 " + Decimal(lostCount) + u" 个字符不能用 GBK 编码保存（例如“" + firstLost +
           u"”），加密后会变成“?”，无法还原。\r\n是否继续加密？";
}

bool ConfirmKeyText(MainWindowPort& window, const std::u16string& keyText) {
    const std::optional<LostCharacters> lost = FindLostCharacters(keyText);
    return !lost || Agreed(window, KeyLossQuestion(lost->first));
}

bool ConfirmDataText(MainWindowPort& window, const std::u16string& dataText) {
    const std::optional<LostCharacters> lost = FindLostCharacters(dataText);
    return !lost || Agreed(window, DataLossQuestion(lost->count, lost->first));
}

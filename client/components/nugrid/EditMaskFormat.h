#pragma once
// An edit mask in the class library's notation ("!99/99/00;1;_": the mask,
// whether literals are kept in the text, the blank character) turned into
// Qt's input mask, and the text such an edit hands on: literals kept or
// dropped as the mask says, blanks as spaces.
#include <QString>

#include <vector>

namespace korz
{

class EditMaskFormat
{
  public:
    explicit EditMaskFormat(const QString &mask = QString());

    bool IsMasked() const { return !inputMask_.isEmpty(); }
    // Empty when there is no mask.
    const QString &InputMask() const { return inputMask_; }
    bool SaveLiterals() const { return saveLiterals_; }
    QChar Blank() const { return blank_; }
    // From the text the edit shows (every position, blanks included).
    QString Text(const QString &displayText) const;

  private:
    QString inputMask_;
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
    std::vector<bool> literal_; // per shown position
};

} // namespace korz

#pragma once
// The sort dialog "排序": a first, second and third key, each picked from a
// list with "無" for none, ascending or descending. The model decides; this
// window shows it.
#include "platform/widgets/Form.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace korz
{

class TFrmSortModel;

class TFrmSort : public Form
{
    Q_OBJECT

  public:
    explicit TFrmSort(TFrmSortModel &model, QWidget *parent = nullptr);

    TFrmSortModel &Model() const { return model_; }

    QComboBox *CboFirstKey;
    QComboBox *CboSecondKey;
    QComboBox *CboThirdKey;
    QRadioButton *RBFirstA;
    QRadioButton *RBFirstD;
    QRadioButton *RBSecondA;
    QRadioButton *RBSecondD;
    QRadioButton *RBThirdA;
    QRadioButton *RBThirdD;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

    void FormShow();
    void BtnOKClick();
    void BtnCancelClick();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QGroupBox *keyBox(const QString &title, int top, QComboBox *&combo, QRadioButton *&asc,
                      QRadioButton *&desc);

    TFrmSortModel &model_;
};

} // namespace korz

#pragma once
// Window identifiers (GetDlgCtrlID) of the controls, for programs that drive
// the windows from outside. Each control's identifier is 100 plus its
// position among the components of its form's stored description; a radio
// group's buttons are the group's identifier times ten plus the item index.
//
// MainForm (class TMainForm, caption "Tembrel by Qarvo 1.05a"):
//   Label1 100, Edit1 101, Button1 102, Label2 103, Edit2 104, Button2 105,
//   RadioGroup1 106 (buttons "XML" 1060, "Текст" 1061), Label3 107,
//   ListBox1 108, Edit3 109, Button5 110, Button6 111, CheckBox1 112,
//   Button4 113, Button3 114 (SaveDialog1, position 15, has no window).
// WaitForm (class TWaitForm, caption "Подождите..."):
//   Animate1 100, Label1 101, Button1 102.
enum MainFormControlId {
    kMainLabel1 = 100,
    kMainEdit1 = 101,
    kMainButton1 = 102,
    kMainLabel2 = 103,
    kMainEdit2 = 104,
    kMainButton2 = 105,
    kMainRadioGroup1 = 106,
    kMainRadioXml = 1060,
    kMainRadioText = 1061,
    kMainLabel3 = 107,
    kMainListBox1 = 108,
    kMainEdit3 = 109,
    kMainButton5 = 110,
    kMainButton6 = 111,
    kMainCheckBox1 = 112,
    kMainButton4 = 113,
    kMainButton3 = 114,
};

enum WaitFormControlId {
    kWaitAnimate1 = 100,
    kWaitLabel1 = 101,
    kWaitButton1 = 102,
};

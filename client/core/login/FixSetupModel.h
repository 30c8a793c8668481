#pragma once
// The FIX settings dialog without its window: section FIX of the program's
// ini file, the fields that follow one another (gateway address -> both
// hosts, FIX sender identifier -> both channel identifiers), the checks of
// the OK button and the writing. Values are Big5 bytes.
#include <string>

namespace korz
{

class FixSetupModel
{
  public:
    // iniPath: the program's ini file; programDir ends with "/".
    FixSetupModel(std::string iniPath, std::string programDir);

    // Reads the fields (FormCreate's steps); writes Profile at once when the
    // file has none.
    void FormCreate();

    // The change handlers of the three linked fields.
    void edtGatewayIpAddressChange(const std::string &value);
    void edtFIXSenderIDChange(const std::string &value);
    void edMsgHostChange(const std::string &value);

    // Checks, writes and answers true when the window may close; a failed
    // check shows its box and answers false.
    bool btOKClick();
    // Writes the fields to section FIX; false (after its box) on failure.
    bool WriteSettings();

    // Shift+Ctrl+F12 and the button both toggle the detail panel.
    void Button6Click() { detailShown = !detailShown; }

    std::string edtGatewayIpAddress, edtFIXSenderID;
    std::string edMsgSenderID, edMsgTargetID = "MsgSvr", edMsgHost, edMsgPort;
    std::string edFileSenderID, edFileTargetID = "FileSvr", edFileHost, edFilePort;
    std::string edBasePath, edProfile, edHeartBeat;
    bool detailShown = false;

  private:
    std::string iniPath_;
    std::string programDir_;
};

} // namespace korz

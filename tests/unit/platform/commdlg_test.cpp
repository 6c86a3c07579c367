// The common dialogs answered from the input script, printing to PNG pages,
// and help requests.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "commdlg.h"
#include "ddeml.h"
#include "w16test.h"

namespace {

// Checks how file, print and help dialogs behave when no user is present. A test loads a script of
// answers, the dialog calls take them in order, and what was asked and answered is read back
// through TakeEvents, which also empties the log. SetUp points one shared OPENFILENAME at the
// fixture's own buffers, so a path returned by one call is still in place when the next begins.
// Tests that touch the disk work in a fresh temporary directory and remove it themselves.
class CommonDialogs : public W16Test {
protected:
    char file[400] = "";
    char title[50] = "";
    OPENFILENAME ofn{};

    void SetUp() override {
        W16Test::SetUp();
        ofn.lStructSize = W16_SIZEOF_OPENFILENAME;
        // Description and pattern are separated by a NUL, and an empty string ends the list. The
        // event log shows the separator as "|".
        ofn.lpstrFilter = "Files (*.nlk)\0*.nlk\0\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrTitle = "Load";
        ofn.Flags = OFN_HIDEREADONLY;
    }

    std::string tempDir() {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal. The return copies it into a string before the array goes away.
        char dir[] = "/tmp/w16dlgXXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        return dir;
    }
};

TEST_F(CommonDialogs, FileDialogsReturnTheScriptedPathOrCancel) {
    ASSERT_TRUE(w16::LoadScript("file \"/rules/zoo.nlk\"\nfile cancel\nfile \"/rules/farm\""));
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/rules/zoo.nlk");
    EXPECT_STREQ(title, "zoo.nlk");
    // "/rules/" is 7 characters long, so the name starts at 7; "zoo." adds 4, which puts the
    // extension at 11.
    EXPECT_EQ(ofn.nFileOffset, 7u);
    EXPECT_EQ(ofn.nFileExtension, 11u);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // a cancel is no error
    // A name without extension takes the default one.
    ofn.lpstrDefExt = "nlk";
    EXPECT_TRUE(GetSaveFileName(&ofn));
    EXPECT_STREQ(file, "/rules/farm.nlk");
    // Nothing scripted: a headless run cancels.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    std::vector<std::string> ev = w16::TakeEvents();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0], "GetOpenFileName \"Load\" filter \"Files (*.nlk)|*.nlk\" dir \"\" file \"\" -> \"/rules/zoo.nlk\"");
    // Only the 9-character tail is compared, because the file buffer still held the first path
    // when this call was made.
    EXPECT_EQ(ev[1].substr(ev[1].size() - 9), "-> cancel");
}

// Where the name and its extension start in the path given back: the
// extension is what follows the name's last dot; dots in folders do not count.
TEST_F(CommonDialogs, TheNameAndItsExtensionAreFoundInThePath) {
    // An extension of 0 means there is none. In "/rules/zoo.tar.nlk" the last dot is at 14, giving
    // 15; in "/v1.2/zoo" the only dot belongs to the folder, giving 0.
    const struct {
        const char* path;
        unsigned offset, extension;
    } cases[] = {
        {"/rules/zoo.tar.nlk", 7, 15},
        {"/v1.2/zoo", 6, 0},
        {"/v1.2/zoo.nlk", 6, 10},
        {"zoo.nlk", 0, 4},
    };
    std::string script;
    for (const auto& c : cases) script += std::string("file \"") + c.path + "\"\n";
    ASSERT_TRUE(w16::LoadScript(script));
    for (const auto& c : cases) {
        ASSERT_TRUE(GetOpenFileName(&ofn)) << c.path;
        EXPECT_STREQ(file, c.path);
        EXPECT_EQ(ofn.nFileOffset, c.offset) << c.path;
        EXPECT_EQ(ofn.nFileExtension, c.extension) << c.path;
    }
}

TEST_F(CommonDialogs, APathThatDoesNotFitIsRefusedNotCut) {
    char small[8] = "";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    ASSERT_TRUE(w16::LoadScript("file \"/a/long/path.nlk\""));
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    // On this failure the buffer holds no path: its first two bytes carry the size needed, as a
    // WORD. "/a/long/path.nlk" has 16 characters, so with the NUL that is 17.
    WORD need;
    std::memcpy(&need, small, 2);
    EXPECT_EQ(need, 17);  // the path and its NUL
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // An exhausted script also returns FALSE, but with error 0, so it is this code that shows the
    // size was rejected.
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogs, SavingOverAnExistingFileAsksFirst) {
    std::string dir = tempDir();
    std::string existing = dir + "/old.nlk";
    std::ofstream(existing) << "x";
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    // "No" to replacing returns to the dialog, which takes the next answer.
    ASSERT_TRUE(w16::LoadScript("file \"" + existing + "\"\nmsgbox no\nfile \"" + dir + "/new.nlk\""));
    EXPECT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), dir + "/new.nlk");
    std::vector<std::string> ev = w16::TakeEvents();
    // One question and one dialog result: the refused path gets no dialog event of its own. The
    // question comes first because the dialog logs only once it has finished.
    ASSERT_EQ(ev.size(), 2u);
    // 7 is IDNO, and the caption is the dialog's own title.
    EXPECT_EQ(ev[0], "MessageBox \"Load\" \"" + existing + " already exists.\nDo you want to replace it?\" -> 7");
    // rmdir removes only an empty directory, so the file created above has to go first.
    unlink(existing.c_str());
    rmdir(dir.c_str());
}

TEST_F(CommonDialogs, PrintDialogGivesAPrinterWhosePagesBecomePngFiles) {
    std::string dir = tempDir();
    ASSERT_TRUE(w16::LoadScript("print cancel\nprint \"" + dir + "\""));
    PRINTDLG pd{};
    pd.lStructSize = W16_SIZEOF_PRINTDLG;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    pd.nCopies = 1;
    EXPECT_FALSE(PrintDlg(&pd));
    ASSERT_TRUE(PrintDlg(&pd));
    HDC dc = pd.hDC;
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    // 210 mm at 96 pixels per inch is 210 / 25.4 * 96 = 793.7, rounded to 794.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 794);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1123);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
    DOCINFO di{W16_SIZEOF_DOCINFO, "Zoo/report", nullptr};
    EXPECT_GT(StartDoc(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, 100, 100, 300, 200);
    TextOut(dc, 100, 250, "Printed", 7);
    // The point lies inside the black rectangle, and it is read again after EndPage to show that
    // the drawing does not carry over.
    EXPECT_EQ(GetPixel(dc, 150, 150), 0x000000u);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_EQ(GetPixel(dc, 150, 150), 0xFFFFFFu);  // the next page starts white
    // A page with nothing drawn on it still produces a file and counts in the total.
    StartPage(dc);
    EndPage(dc);
    EXPECT_GT(EndDoc(dc), 0);
    // The document's name is made a plain file name.
    for (const char* page : {"/Zoo_report-1.png", "/Zoo_report-2.png"}) {
        std::ifstream png(dir + page, std::ios::binary);
        ASSERT_TRUE(png.good()) << page;
        // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes
        // each. Width and height follow at 16 and 20, high byte first: 0, 0, 3, 26 is 3 * 256 + 26
        // = 794.
        unsigned char head[24];
        png.read(reinterpret_cast<char*>(head), sizeof head);
        EXPECT_EQ(std::memcmp(head + 1, "PNG", 3), 0);
        EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 794);  // the width
        EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 1123);
        unlink((dir + page).c_str());
    }
    DeleteDC(dc);
    rmdir(dir.c_str());
    std::vector<std::string> ev = w16::TakeEvents();
    EXPECT_EQ(ev.front(), "PrintDlg -> cancel");
    EXPECT_EQ(ev.back(), "EndDoc pages 2");
}

TEST_F(CommonDialogs, HelpForAMissingFileShowsAMessageBox) {
    HWND f = top("Frame");
    EXPECT_FALSE(WinHelp(f, "/nowhere/quorvel.hlp", HELP_CONTENTS, 0));
    std::string dir = tempDir();
    std::string there = dir + "/quorvel.hlp";
    // The content is no real help file; being there is enough for the call to succeed.
    std::ofstream(there) << "help";
    EXPECT_TRUE(WinHelp(f, there.c_str(), HELP_CONTEXT, 7));
    std::vector<std::string> ev = w16::TakeEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0], "WinHelp \"/nowhere/quorvel.hlp\" 3 0");
    // With no answer scripted, the message box returned 1, which is IDOK.
    EXPECT_EQ(ev[1], "MessageBox \"Help\" \"Cannot find the help file /nowhere/quorvel.hlp.\" -> 1");
    EXPECT_EQ(ev[2], "WinHelp \"" + there + "\" 1 7");
    // A keyword search passes the keyword itself.
    EXPECT_TRUE(WinHelp(f, there.c_str(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("defrule")));
    EXPECT_EQ(w16::TakeEvents(), std::vector<std::string>({"WinHelp \"" + there + "\" 261 \"defrule\""}));
    unlink(there.c_str());
    rmdir(dir.c_str());
}

// DdeInitialize needs a callback; this one answers 0 to whatever it is sent.
HDDEDATA CALLBACK ignoring(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return 0; }

// Handle 0 (and nothing at all) is a harmless no-op with zeroed outputs.
TEST_F(CommonDialogs, CallsOnHandleZeroAreHarmless) {
    EXPECT_EQ(StartDoc(0, nullptr), SP_ERROR);
    EXPECT_EQ(StartPage(0), SP_ERROR);
    EXPECT_EQ(EndPage(0), SP_ERROR);
    EXPECT_EQ(EndDoc(0), SP_ERROR);
    EXPECT_FALSE(GetOpenFileName(nullptr));
    EXPECT_FALSE(PrintDlg(nullptr));
    EXPECT_FALSE(TrackPopupMenu(0, 0, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(SendMessage(0, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(SetScrollPos(0, SB_CTL, 5, TRUE), 0);
    // The outputs start with non-zero values here and below, so reading zero or an empty string
    // proves that the call wrote them.
    int lo = 7, hi = 7;
    GetScrollRange(0, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    // DdeInitialize takes a zero instance as a request for a new one, so this must be cleared
    // beforehand.
    DWORD inst = 0;
    ASSERT_EQ(DdeInitialize(&inst, ignoring, 0, 0), DMLERR_NO_ERROR);
    DWORD result = 7;
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, 0, 0, CF_TEXT, XTYP_REQUEST, 5000, &result), 0u);
    EXPECT_EQ(result, 0u);
    char buf[8] = "junk";
    EXPECT_EQ(DdeQueryString(inst, 0, buf, sizeof buf, CP_WINANSI), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(DdeDisconnect(0));
    EXPECT_EQ(DdeGetData(0, reinterpret_cast<LPBYTE>(buf), sizeof buf, 0), 0u);
    EXPECT_EQ(DdeConnect(inst, 0, 0, nullptr), 0u);
    EXPECT_EQ(DdeCreateStringHandle(0, "x", CP_WINANSI), 0u);
    EXPECT_FALSE(DdeFreeDataHandle(0));
}

}  // namespace

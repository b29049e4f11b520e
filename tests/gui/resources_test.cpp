// The resources built into both window programs: version record, manifest
// and icon, read from the files. Each Windows build checks both programs, its
// own and the other build's beside it, so the x64 and the x86 run have the
// same cases.
#include "built_programs.h"
#include "tests/support/host_path.h"
#include "program_resources.h"
#include "version_record.h"
#include "xml_attributes.h"

#include <gtest/gtest.h>

namespace {

// The predefined resource types are small integers; the headers spell them
// for the ANSI functions only.
LPCWSTR Type(LPSTR predefined) { return reinterpret_cast<LPCWSTR>(predefined); }

struct Build {
    const char* name;
    std::wstring (*program)();
    const char* architecture;  // as the manifest names it
};

// The x64 window program: this build's own in the x64 build. The 32-bit
// build looks for it beside itself, as the x64 build does for the 32-bit one
// (tests/gui/CMakeLists.txt): for build/win-x86/ui/tembrel.exe that is
// build/win-x64/ui/tembrel.exe.
std::wstring X64Program() {
#ifdef _WIN64
    return TembrelProgram();
#else
    std::wstring path = TembrelProgram();
    for (int i = 0; i < 3; ++i) {
        const size_t slash = path.find_last_of(L'\\');
        if (slash == std::wstring::npos) return std::wstring();
        path.resize(slash);
    }
    return path + L"\\win-x64\\ui\\tembrel.exe";
#endif
}

// The 32-bit window program: this build's own in the 32-bit build.
std::wstring X86Program() {
#ifdef _WIN64
    return TembrelX86Program();
#else
    return TembrelProgram();
#endif
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Build& c, std::ostream* out) { *out << c.name; }

class ProgramResourcesOf : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        path_ = GetParam().program();
        if (path_.empty() || GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "no " << GetParam().name << " program was built beside this build: "
                         << AnsiFromWide(path_).str();
    }
    std::wstring path_;
};

TEST_P(ProgramResourcesOf, VersionRecordCarriesEveryText) {
    const ProgramResources resources(path_);
    const VersionRecord record = ParseVersionRecord(resources.Bytes(Type(RT_VERSION), MAKEINTRESOURCEW(1)));

    EXPECT_EQ(record.fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(record.fixed.dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(record.fixed.dwFileVersionLS, 0x000A000Fu);
    EXPECT_EQ(record.fixed.dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(record.fixed.dwProductVersionLS, 0x000A000Fu);
    EXPECT_EQ(record.fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(record.fixed.dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(record.language, 0x0419);
    EXPECT_EQ(record.codePage, 1251);
    EXPECT_EQ(record.block, L"041904E3");
    const std::map<std::wstring, std::wstring> expected = {
        {L"FileDescription", L"XML File and Directory Lister"},
        {L"FileVersion", L"1.1.10.15"},
        {L"CompanyName", L"Qarvo"},
        {L"ProductName", L"Tembrel"},
        {L"ProductVersion", L"1.0"},
        {L"InternalName", L"tembrel"},
        {L"OriginalFilename", L"tembrel.exe"},
        {L"LegalTrademarks", L""},
        {L"Comments", L""},
    };
    EXPECT_EQ(record.texts, expected);
}

TEST_P(ProgramResourcesOf, ManifestAsksForCommonControls6) {
    const ProgramResources resources(path_);
    const std::string manifest = resources.Bytes(Type(RT_MANIFEST), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest with ID 1";
    EXPECT_NE(manifest.find("standalone=\"yes\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<description>Directory and file lister.</description>"), std::string::npos)
        << manifest;

    using Attributes = std::map<std::string, std::string>;
    const auto identities = ElementAttributes(manifest, "assemblyIdentity");
    ASSERT_EQ(identities.size(), 2u) << manifest;
    EXPECT_EQ(identities[0], (Attributes{{"name", "Qarvo.Pellum.Tembrel"},
                                         {"version", "1.0.0.0"},
                                         {"processorArchitecture", GetParam().architecture},
                                         {"type", "win32"}}));
    EXPECT_EQ(identities[1], (Attributes{{"type", "win32"},
                                         {"name", "Microsoft.Windows.Common-Controls"},
                                         {"version", "6.0.0.0"},
                                         {"processorArchitecture", GetParam().architecture},
                                         {"publicKeyToken", "6595b64144ccf1df"},
                                         {"language", "*"}}));
    // The second identity must be the dependency, not a second own identity.
    const size_t dependency = manifest.find("<dependentAssembly");
    ASSERT_NE(dependency, std::string::npos) << manifest;
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls", dependency), std::string::npos);
}

TEST_P(ProgramResourcesOf, CarriesAnIcon) {
    const ProgramResources resources(path_);
    EXPECT_GE(resources.Count(Type(RT_GROUP_ICON)), 1);
    EXPECT_GE(resources.Count(Type(RT_ICON)), 1);
}

INSTANTIATE_TEST_SUITE_P(EachBuild, ProgramResourcesOf,
                         ::testing::Values(Build{"x64", X64Program, "amd64"},
                                           Build{"x86", X86Program, "X86"}),
                         [](const ::testing::TestParamInfo<Build>& param) { return param.param.name; });

}  // namespace

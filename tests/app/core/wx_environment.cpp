// Starts wxBase once for the whole test binary and turns toolkit
// assertions into test failures (they would otherwise print and go on).
#include <gtest/gtest.h>

#include <memory>

#include <wx/init.h>
#include <wx/log.h>

namespace {

void fail_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
  ADD_FAILURE() << "wx assertion " << cond.utf8_str().data() << " in " << func.utf8_str().data() << " at "
                << file.utf8_str().data() << ":" << line << ": " << msg.utf8_str().data();
}

class wx_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    init_ = std::make_unique<wxInitializer>();
    ASSERT_TRUE(init_->IsOk());
    wxSetAssertHandler(fail_on_assert);
    wxLog::SetLogLevel(wxLOG_Warning);
  }
  void TearDown() override { init_.reset(); }

 private:
  std::unique_ptr<wxInitializer> init_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new wx_environment);

}  // namespace

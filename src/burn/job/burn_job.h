#pragma once

#include <optional>

#include "burn/job/image_target.h"
#include "burn/wait/wait_for_discs.h"
#include "contracts/drive/disc_stamp.h"
#include "core/progress/running_burn.h"
#include "core/recorders/burn_context.h"
#include "platform/module.h"
#include "robots/gui_managers.h"

namespace vorx {

// The state of one BurnCD(). A step that fails throws BurnCDEx_t.
class BurnJob {
 public:
  BurnJob(CCompilation& compilation, BurnSettings& settings, CProgress& progress,
          const IDiscStamp* stamp)
      : compilation_(compilation),
        requested_(settings),
        settings_(settings),
        progress_(progress),
        stamp_(stamp) {}

  bool Run();

 private:
  // burn_job.cpp: the outline, the preparation and the end.
  void Burn();
  void SelectRecorders();
  void ClaimRecorders();
  void PrepareCompilation();
  void PrepareRecorder(CRecorderStatus& recorder);
  void ReportRequestedSpeed();
  void OpenGeneratorAndTransfer();
  void ConnectTransfer();
  void ApplyFixationRule(WriteMode mode);
  void WaitForFirstDiscs();
  bool End(bool succeeded);
  // False when the robots gave the job up.
  bool EjectDiscs(bool succeeded);

  // robot_steps.cpp: the robots of the recorders, when there are any.
  void CreateRobotManager();
  void StartRobots();
  std::u16string DescribeRobots() const;
  WaitRobots GetWaitRobots() const;
  void ChangeDiscsByRobots(int next_copy);
  void DropSurplusRecorders(int copies_left);
  void StopRobots();
  void WaitWhileRobotsBusy();
  bool EndRobotJob(bool succeeded);
  void CheckRobotsReady();
  void WriteHistory(bool succeeded);

  // write_checks.cpp: between the wait for discs and the first pass.
  void RunChecksBeforeWriting();
  void CheckSimulation();
  void ChooseImageTarget();
  void CheckWriteProposals();
  void TakeRecorderSpeedOffers();
  void AgreeOnSpeed();
  void LowerSpeedTo(int32_t speed, CRecorderStatus& recorder);
  void StartTransfer();
  void CacheSources();
  void TestSourceSpeed();
  void ReportSpeed();

  // burn_passes.cpp
  struct Outcomes {
    BurnPhase done;
    BurnPhase failed;
    BurnPhase aborted;
  };
  // Reports how a pass has ended. True when it has succeeded and the burn is to go on.
  bool ReportOutcome(bool succeeded, const Outcomes& phases);
  // An abort that comes when every image is whole has nothing left to stop: the images have
  // replaced the files of their names.
  bool IsAborted() const { return !images_whole_ && progress_.IsAborted(); }
  Outcomes GetWriteOutcomes() const;
  void Simulate();
  void ReloadAfterSimulation();
  void AwaitSameDisc(size_t recorder);
  void WriteCopies();
  void WritePass(int copy);
  void ReportSpeedControl();
  void VerifyPass(bool is_last_copy);
  bool CheckDiscs();
  void ChangeDiscs(int next_copy);
  bool WasUnderrunBridged() const;

  CCompilation& compilation_;
  BurnSettings& requested_;  // the caller's
  BurnSettings settings_;    // as they were when the compilation had been prepared
  CProgress& progress_;
  const IDiscStamp* const stamp_;

  std::optional<ScopedRunningBurn> running_;
  CRecArray own_recorders_;
  CRecArray* recorders_ = &own_recorders_;
  CRecorderSelection selection_;
  DISC_MEDIA_TYPE media_ = DISC_MEDIA_TYPE::NONE;
  bool image_style_ = false;  // the passes have no speed
  bool compilation_prepared_ = false;
  bool written_ = false;
  bool images_whole_ = false;  // the last write pass, to image recorders only, has succeeded

  std::u16string generator_name_;
  platform::Module generator_module_;
  std::unique_ptr<CAbstractGenerator> generator_;
  std::unique_ptr<CAbstractTransfer> transfer_;
  std::optional<CBurnContext> context_;
  std::optional<ImageTarget> image_;
  std::unique_ptr<PFile> cache_file_;

  // The per-recorder managers, parallel to the recorders, go before the global one.
  std::unique_ptr<CAbstractGlobalRoboGuiManager> robots_;
  std::vector<std::unique_ptr<CAbstractRoboGuiManager>> recorder_robots_;
  bool robot_mode_ = false;         // some recorder has a robot
  bool robot_job_started_ = false;  // the robots were told of the job
  bool robots_ready_ = false;       // the robots' latest readiness
  bool robots_advanced_ = true;     // the robots already bring the next discs
};

}  // namespace vorx

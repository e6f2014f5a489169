// The robots' part of a burn. Only recorders whose robot driver the robot library made take part;
// without any, the global manager alone is asked whether the job is ready.
#include "burn/job/burn_job.h"
#include "burn/job/burn_log.h"
#include "core/api/vorx_api.h"
#include "robots/robo_association.h"

namespace vorx {
namespace {

constexpr Milliseconds kRobotPause{1000};  // between the questions whether the robots are busy

}  // namespace

void BurnJob::CreateRobotManager() {
  robots_ = CreateAPIGlobalRoboGuiManager(nullptr);
  if (!robots_) return;
  robots_->SetEnableCDRWBlanking(GetVorxAPI().GetInt(u"Robos", u"EnableCDRWBlanking", 0));
}

void BurnJob::StartRobots() {
  if (robots_) robots_->SetProgress(&progress_);
  for (const auto& recorder : *recorders_) {
    recorder_robots_.push_back(CreateRecorderRoboGuiManager(robots_.get(), recorder->recorder(),
                                                            u"",
                                                            /*use_printer=*/true));
    robot_mode_ = robot_mode_ || recorder_robots_.back() != nullptr;
  }
  if (!robot_mode_) return;

  robots_->SetStatusText(DescribeRobots());
  Require(robots_->PrepareJob() != 0);
  robots_->SetAllRecordersActive(false);
  bool activated = false;
  for (size_t i = 0; i < recorders_->size(); ++i) {
    const CRoboAssociation* association = GetRoboAssociation((*recorders_)[i].recorder());
    if (!association || !association->marked() || !recorder_robots_[i]) continue;
    recorder_robots_[i]->SetActive(1);
    activated = true;
  }
  const bool started = !activated || robots_->StartRecorders() != 0;
  robots_->SetAllRecordersActive(true);
  Require(started);
  robot_job_started_ = true;
  robots_ready_ = robots_->IsReady() != 0;
  Require(robots_ready_);
}

// "ID: " and the status of each recorder's association, the recorders apart by tabs.
std::u16string BurnJob::DescribeRobots() const {
  std::u16string text;
  for (size_t i = 0; i < recorders_->size(); ++i) {
    if (const CRoboAssociation* association = GetRoboAssociation((*recorders_)[i].recorder())) {
      if (i > 0) text += u"\t\t";
      text += u"ID: " + association->FormatStatus();
    }
    text += u"\n\n";
  }
  return text;
}

WaitRobots BurnJob::GetWaitRobots() const {
  WaitRobots robots = {.global = robots_.get()};
  for (const auto& robot : recorder_robots_) robots.recorders.push_back(robot.get());
  return robots;
}

void BurnJob::WaitWhileRobotsBusy() {
  while (robots_->IsBusy()) GetClock().SleepFor(kRobotPause);
}

// After a good copy: the robots take the discs out, recorders beyond the copies still to write
// leave, and the trays are closed on the next discs.
void BurnJob::ChangeDiscsByRobots(int next_copy) {
  if (robot_mode_) {
    WaitWhileRobotsBusy();
    robots_advanced_ = false;
    if (robots_->OnCopyDone() == 0 || robots_->StopRequested() != 0) StopRobots();
    DropSurplusRecorders(settings_.copy_count - next_copy);
    const int32_t trays = robots_->WantsTraysLoaded();
    if (trays == 0) {
      progress_.SetAbortFlag(true);
      FailBurn();
    }
    if (trays == 1) {
      for (const auto& recorder : *recorders_) recorder->driver().Load(/*immediate=*/true);
    }
    if (!robots_advanced_) robots_advanced_ = robots_->Advance() != 0;
  }
  CheckRobotsReady();
}

void BurnJob::DropSurplusRecorders(int copies_left) {
  const auto wanted = static_cast<size_t>(std::max(copies_left, 0));
  if (recorders_->size() <= wanted) return;
  if (!robots_advanced_) robots_advanced_ = robots_->Advance() != 0;
  while (recorders_->size() > wanted) {
    const size_t last = recorders_->size() - 1;
    (*recorders_)[last].driver().Load(/*immediate=*/true);
    recorders_->RemoveAt(last);
    recorder_robots_.erase(recorder_robots_.begin() + static_cast<std::ptrdiff_t>(last));
    selection_.recorders.erase(selection_.recorders.begin() + static_cast<std::ptrdiff_t>(last));
    transfer_->RemoveRecorder(last);
  }
}

void BurnJob::StopRobots() {
  if (!robots_advanced_) robots_advanced_ = robots_->Advance() != 0;
  progress_.SetAbortFlag(true);
  for (size_t i = 0; i < recorders_->size(); ++i) {
    if (!recorder_robots_[i]) (*recorders_)[i].participates = false;
  }
  FailBurn();
}

void BurnJob::CheckRobotsReady() {
  if (!robots_) return;
  robots_ready_ = robots_->IsReady() != 0;
  if (robots_ready_) return;
  if (robot_mode_) progress_.SetAbortFlag(true);
  FailBurn();
}

// The discs were ejected once: the robots take them, and the job ends.
bool BurnJob::EndRobotJob(bool succeeded) {
  if (robots_->IsJobAborted() != 0) {
    robot_job_started_ = false;
    succeeded = false;
  } else {
    recorders_->EjectMarked(/*check_readiness=*/false, /*immediate=*/false, /*direct=*/true);
    if (robots_ready_ && !succeeded) {
      robots_->OnJobFailed();
    } else if (robots_ready_) {
      WaitWhileRobotsBusy();
      if (robots_->OnCopyDone() != 0) robots_->Advance();
    }
    for (const auto& recorder : *recorders_) recorder->driver().Load(/*immediate=*/true);
  }
  if (robot_job_started_) robots_->EndJob();
  return succeeded;
}

}  // namespace vorx

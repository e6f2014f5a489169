/*
 * Adds errors to the calling thread's list and reads them back as texts, to check what an entry
 * keeps, how marks and positions behave when entries are removed, and how a worker's entries reach
 * the thread that waits for it. Each thread fills a list of its own. Events fix the order of steps
 * between threads, so no result depends on timing.
 */
#include "support/errors/error_list.h"

#include <gtest/gtest.h>

#include "support/errors/text_error.h"
#include "support/threads/worker_thread.h"

namespace vorx {
namespace {

using Texts = std::vector<std::u16string>;

Texts TextsOf(const std::vector<CErrorClone>& entries) {
  Texts texts;
  for (const CErrorClone& entry : entries) texts.push_back(GetErrorDescription(entry, true));
  return texts;
}

Texts MyTexts() { return TextsOf(ERRGetAllErrors()); }

class ErrorLists : public testing::Test {
  // The thread's list outlives a test, so the entries of the one before must go first.
  void SetUp() override { ERRClearErrors(); }
};

TEST_F(ErrorLists, TextErrorKeepsEmptyLinesAndHidesDetails) {
  // Only the line feed separates lines: the carriage return stays, and the final line feed opens a
  // fourth, empty line. An index past the end gives an empty text.
  const CTextError error(u"a\r\n\nb\n", u"Source", 7);
  EXPECT_EQ(error.Describe({.detail = true}), (Texts{u"a\r", u"", u"b", u""}));
  EXPECT_EQ(error.GetDescriptionLine(2, true), u"b");
  EXPECT_EQ(error.GetDescriptionLine(9, true), u"");
  EXPECT_EQ(GetErrorDescription(error, true), u"a\r");
  EXPECT_EQ(GetErrorDescription(error, false), u"");

  AddVisibleError(u"for\neverybody");
  AddTextError(u"for the log");
  // Without details the newer entry is passed over, since it is hidden, and the visible one before
  // it is given.
  EXPECT_EQ(GetLatestErrorDescription(false), u"for\neverybody");
  EXPECT_EQ(GetLatestErrorDescription(true), u"for the log");
  EXPECT_EQ(ERRGetAllErrors()[0].GetErrorFile(), u"error_list_test.cpp");
}

TEST_F(ErrorLists, IconsGiveTheKindsThatCallersSee) {
  const std::pair<int, int> kinds[] = {{0, 0},   {32516, 1}, {32513, 2}, {32515, 3}, {32514, 4},
                                       {262, 5}, {30, 6},    {265, 7},   {257, 8},   {12345, 9}};
  // Kinds are compared as plain numbers, so reordering the enumeration fails here.
  for (const auto& [icon, kind] : kinds) {
    EXPECT_EQ(IconIdToErrorKind(ErrorIcon(icon)), ErrorKind(kind));
  }
}

TEST_F(ErrorLists, AnEntryIsASnapshot) {
  // Holds only a reference to its text. Since the text changes after ERRAdd and the temporary
  // error is gone by then, the entry can answer correctly only if it took everything when it was
  // added.
  struct Borrowing : CVorxError {
    Borrowing(const std::u16string& text) : CVorxError(u"Module", 3, -5), text(text) {}
    std::u16string GetTypeName() const override { return u"TAG"; }
    Lines Describe(DescriptionStyle) const override { return {text}; }
    bool Fatal() const override { return true; }
    ErrorKind GetErrorIcon() const override { return ErrorKind::Warning; }
    std::u16string GetThreadName() const override { return u"Drive"; }
    const std::u16string& text;
  };
  std::u16string text = u"then";
  const ErrorPosition position = ERRAdd(Borrowing(text));
  text = u"now";

  const CErrorClone entry = ERRMyList().GetAt(position).value();
  EXPECT_EQ(entry.GetDescriptionLine(0), u"then");
  EXPECT_EQ(entry.GetTypeName(), u"TAG");
  EXPECT_EQ(entry.GetThreadName(), u"Drive");
  EXPECT_EQ(entry.GetErrorIcon(), ErrorKind::Warning);
  EXPECT_EQ(entry.GetError(), -5);
  EXPECT_TRUE(entry.Fatal());
}

TEST_F(ErrorLists, RollsBackToTheLastEntryBeforeTheMark) {
  AddTextError(u"1");
  AddTextError(u"2");
  {
    // The inner scope keeps entry 3, which only spares it from the inner rollback. The outer one
    // was not told to keep anything, so it still removes the entry when it ends.
    const ScopedErrorRollback outer;
    EXPECT_FALSE(outer.HasNewEntries());
    {
      ScopedErrorRollback inner;
      AddTextError(u"3");
      inner.Keep();
    }
    EXPECT_TRUE(outer.HasNewEntries());
  }
  EXPECT_EQ(MyTexts(), (Texts{u"1", u"2"}));
}

TEST_F(ErrorLists, PositionsOutliveTheirEntries) {
  CVorxErrorList& list = ERRMyList();
  AddTextError(u"1");
  const ErrorMark mark;
  AddTextError(u"2");
  ErrorPosition seen = kNoErrorPosition;
  // Moves seen on to the last entry returned, here 2.
  EXPECT_EQ(TextsOf(list.GetNewEntries(seen)), (Texts{u"1", u"2"}));

  mark.RollBack();
  AddTextError(u"3");
  // Entry 3 does not take over the position of the removed entry 2. The old position finds no
  // entry, yet still has its place between 1 and 3, so a reader that stopped there misses nothing
  // and gets nothing twice.
  EXPECT_FALSE(list.GetAt(seen));
  EXPECT_EQ(list.GetPrevious(seen), list.GetFirst());
  EXPECT_EQ(list.GetNext(seen), list.GetLast());
  EXPECT_EQ(list.GetPrevious(list.GetFirst()), kNoErrorPosition);
  EXPECT_EQ(TextsOf(list.GetNewEntries(seen)), Texts{u"3"});
  EXPECT_EQ(TextsOf(list.GetNewEntries(seen)), Texts{});
}

TEST_F(ErrorLists, AWorkersEntriesArriveOnceWhenItsEndIsSeen) {
  Event added, go_on;
  WorkerThread worker(u"Reader", [&] {
    AddTextError(u"worker");
    added.Set();
    go_on.Wait();
  });
  ASSERT_TRUE(worker.StartThread());
  added.Wait();
  AddTextError(u"owner");
  // The worker is held by go_on, so its end cannot be seen yet and its entry stays out of the
  // owner's list. The second successful wait further down must not add the entry again.
  EXPECT_FALSE(worker.WaitForThreadEnd(Milliseconds(0)));
  EXPECT_EQ(MyTexts(), Texts{u"owner"});

  go_on.Set();
  EXPECT_TRUE(worker.WaitForThreadEnd());
  EXPECT_TRUE(worker.WaitForThreadEnd());
  EXPECT_EQ(MyTexts(), (Texts{u"owner", u"worker"}));
  EXPECT_EQ(ERRGetAllErrors()[1].GetThreadName(), u"Reader");
}

TEST_F(ErrorLists, AWorkersExceptionBecomesAFatalEntry) {
  int runs = 0;
  WorkerThread worker(u"Reader", [&] {
    if (++runs == 1) throw std::runtime_error("boom");
  });
  ASSERT_TRUE(worker.StartThread());
  worker.WaitForThreadEnd();
  EXPECT_TRUE(worker.HasFailed());
  ASSERT_EQ(MyTexts(), Texts{u"The thread Reader failed: boom"});
  EXPECT_TRUE(ERRGetAllErrors()[0].Fatal());

  ASSERT_TRUE(worker.StartThread());
  // The second run may already be over, but a new start is refused until a wait has seen its end.
  EXPECT_FALSE(worker.StartThread());
  worker.WaitForThreadEnd();
  EXPECT_FALSE(worker.HasFailed());
  EXPECT_EQ(runs, 2);
}

TEST_F(ErrorLists, ClearingAllListsReachesRunningThreads) {
  Event added, cleared;
  {
    // The worker keeps reading its list while the other thread clears it. The entry added before
    // the clearing is lost and the one after it stays. Leaving the block ends the worker's life
    // and brings its entries over.
    WorkerThread worker(u"Busy", [&] {
      AddTextError(u"early");
      added.Set();
      while (!cleared.IsSet()) ERRGetAllErrors();
      AddTextError(u"late");
    });
    ASSERT_TRUE(worker.StartThread());
    added.Wait();
    ERRClearErrorsComplete();
    cleared.Set();
  }
  EXPECT_EQ(MyTexts(), Texts{u"late"});
}

}  // namespace
}  // namespace vorx

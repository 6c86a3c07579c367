/* drive.h: the join network driver: partial matches entering joins from
   the left and the right, join tests, negated joins and the joins that
   close negated groups with their blocked and satisfied matches, and the
   join-test context the network's fetches read (errors DRIVE). */
#ifndef DRIVE_H
#define DRIVE_H

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct joinNode;
struct partialMatchRecord;

/* The join-test context: the left partial match, the right one (null
   unless a right-hand entity is being tested), and the join whose test is
   evaluated. The run engine sets the left match to the firing's basis. */
extern struct partialMatchRecord *JoinTestLeftMatch;
extern struct partialMatchRecord *JoinTestRightMatch;
extern struct joinNode *JoinTestJoin;

#define ENTER_FROM_LEFT 0
#define ENTER_FROM_RIGHT 1

void PropagateIntoJoin(struct partialMatchRecord *match, struct joinNode *join, int direction);
int EvaluateJoinTest(struct expr *test, struct partialMatchRecord *left, struct partialMatchRecord *right,
                     struct joinNode *join);
void JoinAndPropagate(struct partialMatchRecord *left, struct partialMatchRecord *right, struct joinNode *join);
void BlockPartialMatch(struct joinNode *join, struct partialMatchRecord *left, struct partialMatchRecord *right);
void PassNegatedMatch(struct joinNode *join, struct partialMatchRecord *left);
void PropagateFromFirstJoin(struct joinNode *join, struct partialMatchRecord *right);
void ReportJoinTestError(struct joinNode *join);

/* Sends a partial match the join stored on to the joins below it. */
void PassPartialMatchOn(struct partialMatchRecord *match, struct joinNode *join);
/* Drives a left partial match into a chain of sibling joins, from the
   given one on, in chain order, except that a join closing a negated group
   begun at their parent has the group's first join driven just before it. */
void DriveIntoChildren(struct partialMatchRecord *match, struct joinNode *first);
/* True when the inner partial match grew from the outer one: it holds the
   same alpha matches in every binding but the outer one's last. */
int SameLeadingBindings(struct partialMatchRecord *outer, struct partialMatchRecord *inner);

#ifdef __cplusplus
}
#endif

#endif

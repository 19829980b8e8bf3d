// Tests of check_report follow.

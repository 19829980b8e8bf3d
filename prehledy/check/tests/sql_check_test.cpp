// Tests of sql_check follow.

// Tests of param_check follow.

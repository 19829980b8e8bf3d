// Tests of template_check follow.

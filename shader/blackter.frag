#version 120

varying float depthFade;
void main()
{
    gl_FragColor = vec4(gl_Color.rgb * (1.0 - depthFade) * 0.05, 1.0);
}

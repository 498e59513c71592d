#version 120

// Buildings into the shadow maps: placed by their world matrix.
uniform mat4 modelview;
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex * modelview);
}
